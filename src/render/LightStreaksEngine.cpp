/*
 * Draws the streak chain by ping-ponging between the temporary and output images, with two draws
 * in each pass: the first replaces the target's content and the second is added to it. The
 * settings are stored as a tag followed by plain floats, in the same order for reading and
 * writing.
 */
#include "render/LightStreaksEngine.h"

#include <istream>
#include <ostream>

#include "engine/core/Assert.h"
#include "render/LittleEndian.h"
#include "render/UnitQuad.h"
#include "render/Uniforms.h"

namespace selvara {

using namespace greyfern;

namespace {

const float passThrough[4] = {0, 0, 0, 1};

BlendState additive() {
    BlendState state;
    state.enabled = true;
    state.srcColor = BlendFactor::One;
    state.dstColor = BlendFactor::One;
    state.bufferBlendMask = 1;
    return state;
}

}  // namespace

void LightStreaksEngine::apply(Device& device, const SamplerSetList& inputs, int32_t passes) {
    GF_ASSERT(inputs.size() == 3 && passes >= 1);
    static const BlendState add = additive();
    // Odd-numbered k draws into output, so the count must be even for the last pass to land there:
    // 3 becomes 4, and k = 3 writes output.
    if (passes % 2 == 1) ++passes;
    blendOff(device);
    device.bindFramebuffer(output);
    clearColourToBlack(device);
    float b = 1.0f;
    const float* drawColour = color;
    for (int32_t k = 0; k < passes; ++k) {
        bool even = k % 2 == 0;
        const Ref<Framebuffer>& target = even ? temporary : output;
        // inputs[0] is read by the first pass only; later even passes read inputs[2], and odd ones
        // inputs[1].
        const Ref<SamplerSet>& input = even ? inputs[k == 0 ? 0 : 2] : inputs[1];
        float texelX = texelWidth(*target);
        float texelY = texelHeight(*target);
        // The previous pass left additive blending on; without this the first streak would add to
        // the target's old content.
        blendOff(device);
        draw(device, target, input, [&](const Program& program) {
            setUniform(program, "TexelSize", texelX, texelY);
            setUniform(program, "Direction", direction1[0], direction1[1]);
            setUniform4(program, "Weights", weights1);
            setUniform(program, "B", b);
            setUniform4(program, "color", drawColour);
        });
        // From here on the gain must not apply again, or it would compound with every pass.
        drawColour = passThrough;
        device.applyBlendState(add);
        draw(device, target, input, [&](const Program& program) {
            setUniform(program, "TexelSize", texelX, texelY);
            setUniform(program, "Direction", direction2[0], direction2[1]);
            setUniform4(program, "Weights", weights2);
            setUniform(program, "B", b);
            setUniform4(program, "color", passThrough);
        });
        b += 1.0f;
    }
    blendOff(device);
}

bool LightStreaksEngine::read(std::istream& in) {
    // The tag is skipped without being compared, so choosing the right engine for a block is up to
    // the caller.
    skipTag(in);
    readFloats(in, color, 4);
    readFloats(in, direction1, 2);
    readFloats(in, direction2, 2);
    readFloats(in, weights1, 4);
    readFloats(in, weights2, 4);
    return !in.fail();
}

bool LightStreaksEngine::write(std::ostream& out) const {
    // The field order here must stay in step with read, since nothing but position identifies a
    // value.
    writeTag(out, "LSTK");
    writeFloats(out, color, 4);
    writeFloats(out, direction1, 2);
    writeFloats(out, direction2, 2);
    writeFloats(out, weights1, 4);
    writeFloats(out, weights2, 4);
    return !out.fail();
}

}  // namespace selvara
