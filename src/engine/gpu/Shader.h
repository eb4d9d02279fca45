#pragma once
// One GLSL stage. The shader source loader fills fileName and source; the program compiles it on the
// first link that needs it. The GL shader is deleted with the last reference. GL thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gpu/GL.h"
#include "engine/core/Object.h"

namespace greyfern {

enum class ShaderStage : int32_t { Vertex = 0, Fragment = 1, Geometry = 2 };

GLenum toGL(ShaderStage stage);

class Shader : public Object {
public:
    explicit Shader(ShaderStage stage);
    ~Shader() override;

    // Creates and compiles the GL shader. On failure the GL shader is deleted and name stays 0.
    bool compile();

    std::string fileName;
    // GLSL text after include expansion, and the includes expanded into it (as their directives name
    // them, each once, in the order first met).
    std::string source;
    std::vector<std::string> includes;
    // The driver's words after a failed compile.
    std::string log;
    ShaderStage stage;
    GLuint name = 0;
};

}  // namespace greyfern
