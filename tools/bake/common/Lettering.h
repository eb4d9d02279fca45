#pragma once
// Paints text of the stroke font into a picture: anti-aliased strokes of a given width, coloured by a
// function of the position inside the lettering (for metallic gradients), with an optional soft glow.
#include <functional>
#include <string>

#include "common/Image.h"

namespace selvara::bake {

struct LetteringStyle {
    float unit = 8.0f;          // pixels per glyph-grid unit (cap height is 6 units)
    float halfWidth = 0.5f;     // stroke half width in grid units
    float glowRadius = 0.0f;    // glow reach beyond the stroke, in grid units
    Colour glow{1.0f, 0.8f, 0.4f, 1.0f};
    float glowStrength = 0.6f;
    // Stroke colour from the position in the line: u across [0, 1], v from the baseline (0) to the
    // cap height (1).
    std::function<Colour(float u, float v)> colour = [](float, float) { return Colour{1, 1, 1, 1}; };
};

// Width in pixels of a line of text.
float letteringWidth(const std::string& text, const LetteringStyle& style);
// Draws with the baseline at picture row `baseline` and the line starting at column `left`; alpha of the
// picture becomes the coverage where it grows.
void drawLettering(Image& image, const std::string& text, float left, float baseline, const LetteringStyle& style);
// Draws centred horizontally on `centreX`.
void drawLetteringCentred(Image& image, const std::string& text, float centreX, float baseline,
                          const LetteringStyle& style);

// The gold of the title lettering, bright at the top, deep at the bottom.
Colour titleGold(float u, float v);

}  // namespace selvara::bake
