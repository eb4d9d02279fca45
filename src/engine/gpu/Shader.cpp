#include "engine/gpu/Shader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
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

std::string Shader::faultyInclude() const {
    // Drivers write the source string and the line as "0:12(5): error", "0(12) : error" or
    // "ERROR: 0:12:"; the text is one source string, number 0.
    for (size_t at = log.find('0'); at != std::string::npos; at = log.find('0', at + 1)) {
        if (at > 0 && std::isdigit(static_cast<unsigned char>(log[at - 1]))) continue;
        if (at + 2 >= log.size() || (log[at + 1] != ':' && log[at + 1] != '(')) continue;
        if (!std::isdigit(static_cast<unsigned char>(log[at + 2]))) continue;
        const long line = std::strtol(log.c_str() + at + 2, nullptr, 10) - 1;
        std::string include;
        for (const Origin& origin : origins)
            if (origin.line <= line) include = origin.include;
        return include;
    }
    return {};
}

}  // namespace greyfern
