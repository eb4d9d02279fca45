#pragma once
// The engine's assertion: a violated precondition is a programming error and stops the program at
// once, in every build. Bad data never reaches an assertion; loaders and readers report it instead.
#include <cstdio>
#include <cstdlib>

namespace greyfern {

[[noreturn]] inline void assertionFailed(const char* expression, const char* file, int line) {
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", expression, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace greyfern

#define GF_ASSERT(expression) \
    ((expression) ? static_cast<void>(0) : ::greyfern::assertionFailed(#expression, __FILE__, __LINE__))
