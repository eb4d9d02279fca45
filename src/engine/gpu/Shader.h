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
    // the file itself), starting at that file's line fileLine (1 first), in order. Filled by the
    // loader; empty when the file has no includes. Lets a compile error be laid at its file and line.
    struct Origin {
        int32_t line = 0;
        std::string include;
        int32_t fileLine = 1;
    };
    std::vector<Origin> origins;
    // The stretch of origins holding 0-based expanded line, or null for a file without includes.
    const Origin* originOf(int32_t line) const;
    // The first source position a driver's log names in text, in any of the forms drivers write
    // ("0:12(5): error", "0(12) : error", "ERROR: 0:12: ..."; the text is one source string, number
    // 0): its line (1 first), or 0 when there is none. begin and end span the position and the
    // separator after it, so that text minus [begin, end) is the message.
    static int32_t logPosition(const std::string& text, size_t& begin, size_t& end);
    // The driver's compile log after a failed compile.
    std::string log;
    // The include holding the first line the compile log reports an error on; empty when the error is
    // in the file itself or the log names no line.
    std::string faultyInclude() const;
    ShaderStage stage;
    GLuint name = 0;
};

}  // namespace greyfern
