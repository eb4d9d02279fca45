#pragma once
// The composite settings every part's data file starts from. Each part grades its picture through the
// colour look-up table, adds film grain at the show's speed and draws glow and depth of field with a
// two-pass blur; what differs between parts is the look below. A part that wants another effect (light
// streaks, radial blur, ambient occlusion) switches it on in the settings this returns.
#include "data/DataFileWriter.h"
#include "demo/parts/PartDataLayout.h"

namespace selvara::bake {

struct CompositeLook {
    // How much of the graded colour replaces the plain one (the composite's lutFade).
    float grade = 1.0f;
    // Screen distortion: strength and tile scale.
    float shimmer[2] = {0.0f, 0.0f};
    // Depth of field: focus distance, half-width of the sharp zone, distance of full blur.
    float focus[3] = {1.0f, 1.0f, 2.0f};
    // The composite's gain after gamma.
    float gain = 1.0f;
    float grain = 0.0f;
    float glowColor[4] = {0.5f, 0.5f, 0.5f, 0.5f};
};

// Film grain moves this many times per beat in every part.
inline constexpr float GrainSpeed = 24.0f;
inline constexpr int32_t PartGlowPasses = 2;

CompositeSettings partComposite(const CompositeLook& look);

}  // namespace selvara::bake
