#pragma once
// Separable blur: each iteration blurs horizontally into the temporary image and vertically into the
// output; the first reads the source, later ones blur the output again. The composite uses it for
// the depth-of-field image. Settings block "BLUR": the tag only.
#include "render/MultiPassEngine.h"

namespace selvara {

class BlurEngine : public MultiPassEngine {
public:
    explicit BlurEngine(const greyfern::Ref<greyfern::Program>& program) : MultiPassEngine(program) {}

    void apply(greyfern::Device& device, const SamplerSetList& inputs, int32_t passes) override;
    bool read(std::istream& in) override;
    bool write(std::ostream& out) const override;
};

}  // namespace selvara
