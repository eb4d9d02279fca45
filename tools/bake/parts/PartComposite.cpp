/*
 * Expands a part's short look into full composite settings, adding the grain speed and pass counts
 * the parts share.
 */
#include "parts/PartComposite.h"

#include <algorithm>

namespace selvara::bake {

CompositeSettings partComposite(const CompositeLook& look) {
    CompositeSettings s;
    s.lutFade = look.grade;
    std::copy(look.shimmer, look.shimmer + 2, s.distortParams);
    std::copy(look.focus, look.focus + 3, s.dofParams);
    // Only element 1 takes the look's gain; the other gamma parameters stay as CompositeSettings
    // constructs them.
    s.gammaParams[1] = look.gain;
    s.noiseSpeed = GrainSpeed;
    s.noiseAmount = look.grain;
    s.enabled[Effect::Glow] = true;
    s.enabled[Effect::DepthOfField] = true;
    s.passes[Effect::Blur] = PartBlurPasses;
    s.passes[Effect::Glow] = PartGlowPasses;
    std::copy(look.glowColor, look.glowColor + 4, s.glowColor);
    return s;
}

}  // namespace selvara::bake
