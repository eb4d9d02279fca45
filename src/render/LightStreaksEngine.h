#pragma once
// Light streaks (a star filter): an even number of passes alternating between the temporary and the
// output image, so the chain always ends in the output. Each pass draws two directional streak
// filters into its target and adds them; B tells the program the pass number (1, 2, 3, ...), from
// which it lengthens the streak. "color" (threshold rgb, gain a) applies on the very first draw only.
// Settings block "LSTK": colour 16 bytes, direction1 8, direction2 8, weights1 16, weights2 16.
#include "render/MultiPassEngine.h"

namespace selvara {

class LightStreaksEngine : public MultiPassEngine {
public:
    explicit LightStreaksEngine(const greyfern::Ref<greyfern::Program>& program) : MultiPassEngine(program) {}

    // An odd pass count runs one pass more.
    void apply(greyfern::Device& device, const SamplerSetList& inputs, int32_t passes) override;
    bool read(std::istream& in) override;
    bool write(std::ostream& out) const override;

    float direction1[2] = {1.0f, 1.0f};
    float direction2[2] = {-1.0f, 1.0f};
    // Centre tap, then one, two and three steps out on both sides.
    float weights1[4] = {0.25f, 0.1875f, 0.125f, 0.06f};
    float weights2[4] = {0.25f, 0.1875f, 0.125f, 0.06f};
    float color[4] = {0.5f, 0.5f, 0.5f, 2.0f};
};

}  // namespace selvara
