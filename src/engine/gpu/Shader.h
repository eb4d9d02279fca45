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
    // Where the expanded text came from: from its 0-based line `line` on, the include named (empty:
    // the file itself), in order. Filled by the loader; lets a compile error be laid at an include.
    struct Origin {
        int32_t line = 0;
        std::string include;
    };
    std::vector<Origin> origins;
    // The driver's compile log after a failed compile.
    std::string log;
    // The include holding the first line the compile log reports an error on; empty when the error is
    // in the file itself or the log names no line.
    std::string faultyInclude() const;
    ShaderStage stage;
    GLuint name = 0;
};

}  // namespace greyfern
