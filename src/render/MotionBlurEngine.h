#pragma once
// Camera motion blur in one pass from the lit image and depth (input entry 0 binds both) into the
// output. The part sets both matrices every frame before the composite runs: currentMatrix is the
// inverse of projection x view now, previousMatrix is projection x view a moment ago, so the program
// carries each pixel back to world space and into the earlier view. Settings block "MOTB": the tag
// only.
#include "engine/core/Matrix4.h"
#include "render/MultiPassEngine.h"

namespace selvara {

class MotionBlurEngine : public MultiPassEngine {
public:
    explicit MotionBlurEngine(const greyfern::Ref<greyfern::Program>& program) : MultiPassEngine(program) {}

    // Exactly one pass.
    void apply(greyfern::Device& device, const SamplerSetList& inputs, int32_t passes) override;
    bool read(std::istream& in) override;
    bool write(std::ostream& out) const override;

    greyfern::Matrix4 previousMatrix;
    greyfern::Matrix4 currentMatrix;
};

}  // namespace selvara
