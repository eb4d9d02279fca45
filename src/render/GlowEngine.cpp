/*
 * Blurs in pairs of draws through the temporary image into the output, applying the stored colour
 * on the way in, and saves that colour as its one setting.
 */
#include "render/GlowEngine.h"

#include <istream>
#include <ostream>

#include "engine/core/Assert.h"
#include "render/LittleEndian.h"
#include "render/Uniforms.h"

namespace selvara {

using namespace greyfern;

namespace {

const float passThrough[4] = {0, 0, 0, 1};

}  // namespace

void GlowEngine::apply(Device& device, const SamplerSetList& inputs, int32_t passes) {
    GF_ASSERT(inputs.size() == 3 && passes >= 1);
    blendOff(device);
    for (int32_t k = 0; k < passes; ++k) {
        draw(device, temporary, inputs[k == 0 ? 0 : 2], [&](const Program& program) {
            setUniform(program, "TexelSize", texelWidth(*temporary), 0.0f);
            // Later pairs read an image that has already been through the colour, so sending it
            // again would apply it twice: a gain of 0.5 would end up as 0.25 after two pairs.
            setUniform4(program, "color", k == 0 ? color : passThrough);
        });
        draw(device, output, inputs[1], [&](const Program& program) {
            setUniform(program, "TexelSize", 0.0f, texelHeight(*output));
            setUniform4(program, "color", passThrough);
        });
    }
}

bool GlowEngine::read(std::istream& in) {
    skipTag(in);
    readFloats(in, color, 4);
    return !in.fail();
}

bool GlowEngine::write(std::ostream& out) const {
    writeTag(out, "GLOW");
    writeFloats(out, color, 4);
    return !out.fail();
}

}  // namespace selvara
