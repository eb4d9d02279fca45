/*
 * Each setter asks settable() for the name's entry and, when there is one, makes the glUniform
 * call that fits its arguments; otherwise it returns without touching GL. The Program argument
 * serves the lookup alone: glUniform* takes a location and writes to whichever program is bound.
 */
#include "render/Uniforms.h"

namespace selvara {

using greyfern::Program;
using greyfern::UniformInfo;

namespace {

// Block members have an offset instead of a location and cannot be set one by one.
const UniformInfo* settable(const Program& program, std::string_view name) {
    const UniformInfo* info = program.findUniform(name);
    // Block 0 already means a block member, so a plain uniform is told by a negative index, not by
    // zero.
    return info && info->block < 0 ? info : nullptr;
}

}  // namespace

void setUniform(const Program& program, std::string_view name, float x) {
    if (const UniformInfo* info = settable(program, name)) glUniform1f(info->location, x);
}

void setUniform(const Program& program, std::string_view name, float x, float y) {
    if (const UniformInfo* info = settable(program, name)) glUniform2f(info->location, x, y);
}

void setUniform(const Program& program, std::string_view name, float x, float y, float z) {
    if (const UniformInfo* info = settable(program, name)) glUniform3f(info->location, x, y, z);
}

void setUniform(const Program& program, std::string_view name, float x, float y, float z, float w) {
    if (const UniformInfo* info = settable(program, name)) glUniform4f(info->location, x, y, z, w);
}

void setUniformArray(const Program& program, std::string_view name, const float* values, int32_t count) {
    // GL counts array elements here, so `values` must hold at least `count` floats.
    if (const UniformInfo* info = settable(program, name)) glUniform1fv(info->location, count, values);
}

void setUniform4(const Program& program, std::string_view name, const float* values) {
    // The count is 1 because GL counts whole vec4s: 1 reads four floats, 4 would read sixteen.
    if (const UniformInfo* info = settable(program, name)) glUniform4fv(info->location, 1, values);
}

void setUniform(const Program& program, std::string_view name, const greyfern::Matrix4& matrix) {
    if (const UniformInfo* info = settable(program, name)) glUniformMatrix4fv(info->location, 1, GL_TRUE, matrix.m);
}

}  // namespace selvara
