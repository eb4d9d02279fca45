/*
 * Converts option values between text and numbers. Outputs count only when a parser returns true:
 * parseNumber writes value before judging the text, and parseSize may set width and then fail on
 * height.
 */
#include "demo/OptionText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace selvara {

bool parseNumber(const std::string& text, double& value) {
    if (text.empty() || text.front() == ' ') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // errno catches overflow, the end pointer trailing text as in "12x", and isfinite the words
    // "inf" and "nan" that strtod accepts.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

bool parseInteger(const std::string& text, int32_t low, int32_t high, int32_t& value) {
    // Nine digits reach at most 999999999, which fits an int32_t, so strtol cannot overflow.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (parsed < low || parsed > high) return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

bool parseSize(const std::string& text, int32_t minSide, int32_t maxSide, int32_t& width, int32_t& height) {
    // Split at the first x; a second one, as in "1x2x3", falls into the height and fails the digit
    // test.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return parseInteger(text.substr(0, x), minSide, maxSide, width) &&
           parseInteger(text.substr(x + 1), minSide, maxSide, height);
}

std::string formatBeat(double beat) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", beat);
    return text;
}

// The build gives the project's version (CMakeLists.txt) to this file alone.
#ifndef SELVARA_VERSION
#error "SELVARA_VERSION comes from the build"
#endif

std::string versionText(const char* program) {
    return std::string(program) + " (Selvara) " SELVARA_VERSION "\n"
           "Copyright (C) 2027 The Selvara developers.\n";
}

}  // namespace selvara
