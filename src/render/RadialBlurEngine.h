#pragma once
// Radial blur towards a screen point (light shafts): ping-pong passes between the temporary and the
// output image, like the blur. "color" (threshold rgb, gain a) applies on the very first draw only.
// radialParams = (length towards the origin, decay per sample), as the program reads them.
// Settings block "RADB": colour 16 bytes, origin 8, radialParams 8.
#include "render/MultiPassEngine.h"

namespace selvara {

class RadialBlurEngine : public MultiPassEngine {
public:
    explicit RadialBlurEngine(const greyfern::Ref<greyfern::Program>& program) : MultiPassEngine(program) {}

    void apply(greyfern::Device& device, const SamplerSetList& inputs, int32_t passes) override;
    bool read(std::istream& in) override;
    bool write(std::ostream& out) const override;

    float color[4] = {0.5f, 0.5f, 0.5f, 2.0f};
    // Screen position of the centre, 0..1; parts move it between frames.
    float origin[2] = {0.5f, 0.5f};
    float radialParams[2] = {0.0f, 1.0f};
};

}  // namespace selvara
