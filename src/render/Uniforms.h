#pragma once
// Setting a program's plain uniforms by name. The program must be the one bound; a name the program
// does not declare (or one inside a uniform block) is skipped silently, so passes may set the full list
// their family knows and each program takes what it uses. Lookups allocate nothing.
#include <string_view>

#include "engine/gpu/Program.h"
#include "engine/core/Matrix4.h"

namespace selvara {

void setUniform(const greyfern::Program& program, std::string_view name, float x);
void setUniform(const greyfern::Program& program, std::string_view name, float x, float y);
void setUniform(const greyfern::Program& program, std::string_view name, float x, float y, float z);
void setUniform(const greyfern::Program& program, std::string_view name, float x, float y, float z, float w);
// `count` floats into a float array uniform ("projCoeffs").
void setUniformArray(const greyfern::Program& program, std::string_view name, const float* values, int32_t count);
// Four consecutive floats, as a vec4.
void setUniform4(const greyfern::Program& program, std::string_view name, const float* values);
// Uploaded transposed: matrices are kept row by row for column vectors.
void setUniform(const greyfern::Program& program, std::string_view name, const greyfern::Matrix4& matrix);

}  // namespace selvara
