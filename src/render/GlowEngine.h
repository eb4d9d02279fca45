#pragma once
// Glow: the separable blur of BlurEngine with a "color" on its very first draw that picks and scales
// the bright part of the source (threshold rgb, gain a); every later draw sends (0, 0, 0, 1), which
// leaves the blurred image as it is. Settings block "GLOW": the colour, 16 bytes.
#include "render/MultiPassEngine.h"

namespace selvara {

class GlowEngine : public MultiPassEngine {
public:
    explicit GlowEngine(const greyfern::Ref<greyfern::Program>& program) : MultiPassEngine(program) {}

    void apply(greyfern::Device& device, const SamplerSetList& inputs, int32_t passes) override;
    bool read(std::istream& in) override;
    bool write(std::ostream& out) const override;

    float color[4] = {0.5f, 0.5f, 0.5f, 0.5f};
};

}  // namespace selvara
