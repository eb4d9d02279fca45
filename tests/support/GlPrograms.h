#pragma once
// Builds programs from GLSL text for GL tests (the fixture's context must be current).
#include <string>

#include "engine/gpu/Program.h"
#include "engine/core/Ref.h"

namespace selvara::test {

// Links a program from vertex and (optional) fragment source; null when compiling or linking fails.
greyfern::Ref<greyfern::Program> linkProgram(const std::string& vertexSource, const std::string& fragmentSource);

}  // namespace selvara::test
