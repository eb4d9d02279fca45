/*
 * Runs the blur as pairs of draws, first into the temporary and then back into the output, so the
 * result lands in the output for any pass count. Both draws share the same origin and blur
 * parameters; only the target, the input and the colour change.
 */
#include "render/RadialBlurEngine.h"

#include <istream>
#include <ostream>

#include "engine/core/Assert.h"
#include "render/LittleEndian.h"
#include "render/Uniforms.h"

namespace selvara {

using namespace greyfern;

namespace {

// Zero threshold and unit gain, so later draws do not apply the colour setting again.
const float passThrough[4] = {0, 0, 0, 1};

}  // namespace

void RadialBlurEngine::apply(Device& device, const SamplerSetList& inputs, int32_t passes) {
    GF_ASSERT(inputs.size() == 3 && passes >= 1);
    blendOff(device);
    auto setParameters = [&](const Program& program, const Framebuffer& target, const float* drawColour) {
        setUniform(program, "TexelSize", texelWidth(target), texelHeight(target));
        setUniform4(program, "color", drawColour);
        setUniform(program, "Origin", origin[0], origin[1]);
        setUniform(program, "RadialBlurParams", radialParams[0], radialParams[1]);
    };
    for (int32_t k = 0; k < passes; ++k) {
        // With two passes the draws go source to temporary, temporary to output, output to
        // temporary, temporary to output. Neither draw samples the image it is writing.
        draw(device, temporary, inputs[k == 0 ? 0 : 2], [&](const Program& program) {
            setParameters(program, *temporary, k == 0 ? color : passThrough);
        });
        draw(device, output, inputs[1], [&](const Program& program) {
            setParameters(program, *output, passThrough);
        });
    }
}

bool RadialBlurEngine::read(std::istream& in) {
    skipTag(in);
    readFloats(in, color, 4);
    readFloats(in, origin, 2);
    readFloats(in, radialParams, 2);
    return !in.fail();
}

bool RadialBlurEngine::write(std::ostream& out) const {
    writeTag(out, "RADB");
    writeFloats(out, color, 4);
    writeFloats(out, origin, 2);
    writeFloats(out, radialParams, 2);
    return !out.fail();
}

}  // namespace selvara
