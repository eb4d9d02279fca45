/*
 * Each pass is a pair of draws: the first fills the temporary image, the second reads that and
 * fills the output, which feeds the next pair; the settings block carries no values.
 */
#include "render/BlurEngine.h"

#include <istream>
#include <ostream>

#include "engine/core/Assert.h"
#include "render/LittleEndian.h"
#include "render/Uniforms.h"

namespace selvara {

using namespace greyfern;

void BlurEngine::apply(Device& device, const SamplerSetList& inputs, int32_t passes) {
    GF_ASSERT(inputs.size() == 3 && passes >= 1);
    blendOff(device);
    // With 3 passes the draws take inputs 0, 1, 2, 1, 2, 1.
    for (int32_t k = 0; k < passes; ++k) {
        draw(device, temporary, inputs[k == 0 ? 0 : 2], [&](const Program& program) {
            setUniform(program, "TexelSize", texelWidth(*temporary), 0.0f);
        });
        draw(device, output, inputs[1], [&](const Program& program) {
            setUniform(program, "TexelSize", 0.0f, texelHeight(*output));
        });
    }
}

bool BlurEngine::read(std::istream& in) {
    skipTag(in);
    return !in.fail();
}

bool BlurEngine::write(std::ostream& out) const {
    writeTag(out, "BLUR");
    return !out.fail();
}

}  // namespace selvara
