/*
 * Compiles one GLSL stage and traces a failed compile back to the include at fault. The failure
 * leaves the driver's words in log; faultyInclude then has logPosition pull a line number out of
 * them and originOf find the stretch of expanded source holding that line.
 */
#include "engine/gpu/Shader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <climits>
#include <cstdlib>

#include "engine/core/Assert.h"

namespace greyfern {

GLenum toGL(ShaderStage stage) {
    switch (stage) {
        case ShaderStage::Vertex: return GL_VERTEX_SHADER;
        case ShaderStage::Fragment: return GL_FRAGMENT_SHADER;
        case ShaderStage::Geometry: return GL_GEOMETRY_SHADER;
    }
    GF_ASSERT(!"unknown shader stage");
    return 0;
}

Shader::Shader(ShaderStage shaderStage) : stage(shaderStage) {}

Shader::~Shader() {
    if (name != 0) glDeleteShader(name);
}

bool Shader::compile() {
    name = glCreateShader(toGL(stage));
    GF_ASSERT(name != 0);
    const GLchar* text = source.c_str();
    const GLint length = GLint(source.size());
    glShaderSource(name, 1, &text, &length);
    glCompileShader(name);
    GLint status = GL_FALSE;
    glGetShaderiv(name, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) return true;
    GLint logLength = 0;
    glGetShaderiv(name, GL_INFO_LOG_LENGTH, &logLength);
    // The reported length counts the terminator and may be 0, so the buffer gets at least one
    // character; the resize below cuts the text at its first NUL.
    log.assign(size_t(std::max(logLength, 1)), '\0');
    glGetShaderInfoLog(name, GLsizei(log.size()), nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
#ifndef NDEBUG
    std::fprintf(stderr, "%s: %s\n", fileName.c_str(), log.c_str());
#endif
    glDeleteShader(name);
    name = 0;
    return false;
}

const Shader::Origin* Shader::originOf(int32_t line) const {
    const Origin* found = nullptr;
    for (const Origin& origin : origins)
        if (origin.line <= line) found = &origin;
    return found;
}

int32_t Shader::logPosition(const std::string& text, size_t& begin, size_t& end) {
    for (size_t at = text.find('0'); at != std::string::npos; at = text.find('0', at + 1)) {
        // A 0 that ends a longer number, as in "10:5", is not source string 0.
        if (at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]))) continue;
        if (at + 2 >= text.size() || (text[at + 1] != ':' && text[at + 1] != '(')) continue;
        if (!std::isdigit(static_cast<unsigned char>(text[at + 2]))) continue;
        size_t digits = at + 2;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
        const long line = std::strtol(text.c_str() + at + 2, nullptr, 10);
        // The column or closing bracket, up to the colon that ends the position, and the spaces after.
        const size_t colon = text.find(':', digits);
        // In "0:12(5): error" the digits end at 4 and the colon sits at 7, so end becomes 8, then
        // 9 past the space. A colon more than 8 characters on counts as message text.
        end = colon == std::string::npos || colon > digits + 8 ? digits : colon + 1;
        while (end < text.size() && text[end] == ' ') ++end;
        begin = at;
        return line > 0 && line < INT32_MAX ? int32_t(line) : 0;
    }
    return 0;
}

std::string Shader::faultyInclude() const {
    size_t begin = 0, end = 0;
    const int32_t line = logPosition(log, begin, end);
    // The log counts lines from 1, origins from 0.
    const Origin* origin = line > 0 ? originOf(line - 1) : nullptr;
    return origin ? origin->include : std::string();
}

}  // namespace greyfern
