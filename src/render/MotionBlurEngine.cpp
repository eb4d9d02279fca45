/*
 * Draws the blur as one unblended quad into the output, handing the program the texel size and the
 * two camera matrices at draw time. The matrices are not part of the settings block, so they must
 * be set separately before applying.
 */
#include "render/MotionBlurEngine.h"

#include <istream>
#include <ostream>

#include "engine/core/Assert.h"
#include "render/LittleEndian.h"
#include "render/Uniforms.h"

namespace selvara {

using namespace greyfern;

void MotionBlurEngine::apply(Device& device, const SamplerSetList& inputs, int32_t passes) {
    GF_ASSERT(!inputs.empty() && passes == 1);
    blendOff(device);
    draw(device, output, inputs[0], [&](const Program& program) {
        setUniform(program, "TexelSize", texelWidth(*output), texelHeight(*output));
        setUniform(program, "PreviousMatrix", previousMatrix);
        setUniform(program, "CurrentMatrix", currentMatrix);
    });
}

bool MotionBlurEngine::read(std::istream& in) {
    skipTag(in);
    return !in.fail();
}

bool MotionBlurEngine::write(std::ostream& out) const {
    writeTag(out, "MOTB");
    return !out.fail();
}

}  // namespace selvara
