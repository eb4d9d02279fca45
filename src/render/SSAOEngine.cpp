/*
 * Computes occlusion in one unblended draw, passing the output's size, the camera range and the
 * tuning values as uniforms. The settings block carries the camera range along with the tuning
 * values, so reading one also replaces near and far.
 */
#include "render/SSAOEngine.h"

#include <istream>
#include <ostream>

#include "engine/core/Assert.h"
#include "render/LittleEndian.h"
#include "render/Uniforms.h"

namespace selvara {

using namespace greyfern;

void SSAOEngine::apply(Device& device, const SamplerSetList& inputs, int32_t passes) {
    GF_ASSERT(!inputs.empty() && passes == 1);
    float w = float(output->width);
    float h = float(output->height);
    blendOff(device);
    draw(device, output, inputs[0], [&](const Program& program) {
        setUniform(program, "TexelSize", 1.0f / w, 1.0f / h);
        // The last two are derived here once per draw: near 1 and far 1024 give 1023 and -1024.
        setUniform(program, "CameraRange", near, far, far - near,
                   -(near * far));
        setUniform(program, "InvViewport", 1.0f / w, 1.0f / h);
        setUniform(program, "ScreenSize", w, h);
        setUniform(program, "radius", radius);
        setUniform(program, "attBias", attBias);
        setUniform(program, "attScale", attScale);
        setUniform(program, "attPower", attPower);
        setUniform(program, "depthScale", depthScale);
    });
}

bool SSAOEngine::read(std::istream& in) {
    skipTag(in);
    // This order is the stored format and must match the list in write. A block that ends after
    // three floats sets near, far and radius and leaves the other four as they were.
    float* fields[7] = {&near, &far, &radius, &attBias, &attScale, &attPower, &depthScale};
    for (float* field : fields) readFloat(in, *field);
    return !in.fail();
}

bool SSAOEngine::write(std::ostream& out) const {
    writeTag(out, "SSAO");
    for (float field : {near, far, radius, attBias, attScale, attPower, depthScale}) {
        writeFloat(out, field);
    }
    return !out.fail();
}

}  // namespace selvara
