/*
 * Turns GLSL text into a linked program, attaching a shader object per stage before linking.
 */
#include "support/GlPrograms.h"

namespace selvara::test {

greyfern::Ref<greyfern::Program> linkProgram(const std::string& vertexSource, const std::string& fragmentSource) {
    using namespace greyfern;
    Ref<Program> program(new Program);
    program->vertexShader = new Shader(ShaderStage::Vertex);
    program->vertexShader->source = vertexSource;
    // Without fragment text no fragment shader is attached, and linking goes ahead with the vertex
    // stage.
    if (!fragmentSource.empty()) {
        program->fragmentShader = new Shader(ShaderStage::Fragment);
        program->fragmentShader->source = fragmentSource;
    }
    if (!program->link()) return nullptr;
    return program;
}

}  // namespace selvara::test
