#pragma once
// Screen-space ambient occlusion in one full-screen pass from the geometry pass's depth buffer
// (input entry 0 binds it as "depth_buffer") into the full-size occlusion image. All sampling lives in
// the program; the engine supplies the camera range, the screen size and five tuning values. The
// composite overwrites near and far from its own camera range before every run.
// Settings block "SSAO": the seven floats in member order, 28 bytes.
#include "render/MultiPassEngine.h"

namespace selvara {

class SSAOEngine : public MultiPassEngine {
public:
    explicit SSAOEngine(const greyfern::Ref<greyfern::Program>& program) : MultiPassEngine(program) {}

    // Exactly one pass.
    void apply(greyfern::Device& device, const SamplerSetList& inputs, int32_t passes) override;
    bool read(std::istream& in) override;
    bool write(std::ostream& out) const override;

    float near = 1.0f;
    float far = 1024.0f;
    float radius = 0.2f;
    float attBias = 0.3f;
    float attScale = 1.0f;
    float attPower = 1.0f;
    float depthScale = 1.0f;
};

}  // namespace selvara
