/*
 * Prepares and draws one set of point sprites. Initialisation binds the particle buffer to the
 * program and looks up the uniform locations once. Each draw then sets the uniforms the program
 * has and issues one call for the points. Initialisation must succeed before the first draw.
 */
#include "render/SpritePass.h"

#include "engine/gpu/GL.h"

using namespace greyfern;

namespace selvara {

int32_t uniformLocation(const Program& program, const char* name) {
    const UniformInfo* info = program.findUniform(name);
    // A uniform inside a block is reported as -1, because glUniform calls cannot set block
    // members.
    return info && info->block < 0 ? info->location : -1;
}

void ScreenUniforms::resolve(const Program& program, const char* valueName) {
    viewport = uniformLocation(program, "viewport");
    projCoeffs = uniformLocation(program, "projCoeffs");
    xAxis = uniformLocation(program, "XAxis");
    yAxis = uniformLocation(program, "YAxis");
    time = uniformLocation(program, "time");
    value = valueName ? uniformLocation(program, valueName) : -1;
}

bool SpritePass::init(const Ref<Program>& sprites, const Ref<VertexBuffer>& particles, const Ref<SamplerSet>& textures,
                      int32_t records, const char* valueName) {
    // Missing textures are not a failure; only the program and the buffer are required.
    if (!sprites || !particles) return false;
    program = sprites;
    samplers = textures;
    vertexArray = createVertexArray(program, particles, nullptr);
    count = records;
    uniforms.resolve(*program, valueName);
    return bool(vertexArray);
}

void SpritePass::draw(Device& device, const Frame& frame, int32_t drawCount) const {
    // The program has to be bound first, since the glUniform calls below act on the current one.
    device.bindProgram(program);
    if (frame.view) device.setMatrix(StandardMatrix::ModelView, *frame.view);
    // A null pointer in the frame skips its upload, and the program then keeps the value it was
    // last given.
    if (uniforms.viewport >= 0 && frame.invViewport)
        glUniform2f(uniforms.viewport, frame.invViewport[0], frame.invViewport[1]);
    if (uniforms.projCoeffs >= 0 && frame.projCoeffs) glUniform1fv(uniforms.projCoeffs, 5, frame.projCoeffs);
    if (uniforms.xAxis >= 0) glUniform3f(uniforms.xAxis, frame.xAxis.x, frame.xAxis.y, frame.xAxis.z);
    if (uniforms.yAxis >= 0) glUniform3f(uniforms.yAxis, frame.yAxis.x, frame.yAxis.y, frame.yAxis.z);
    if (uniforms.time >= 0) glUniform1f(uniforms.time, frame.time);
    if (uniforms.value >= 0) glUniform1f(uniforms.value, frame.value);
    device.bindSamplerSet(samplers);
    device.bindVertexArray(vertexArray);
    // A drawCount of 0 draws nothing; only a negative one selects the full count.
    glDrawArrays(GL_POINTS, 0, drawCount < 0 ? count : drawCount);
    device.bindVertexArray(nullptr);
}

}  // namespace selvara
