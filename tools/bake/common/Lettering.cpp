/*
 * Draws stroke-font text by distance: each pixel around a glyph gets its distance to the strokes,
 * which gives a glow outside them and then a smooth-edged stroke on top. Distances are in font
 * units, and style.unit is the number of pixels per unit.
 */
#include "common/Lettering.h"

#include <algorithm>
#include <cmath>

#include "common/Noise.h"
#include "common/StrokeFont.h"

namespace selvara::bake {

float letteringWidth(const std::string& text, const LetteringStyle& style) {
    if (text.empty()) return 0.0f;
    // The last glyph counts its width, not its advance: three letters take two advances and one
    // width. Without the test above, size() - 1 would wrap around for empty text.
    return ((text.size() - 1) * GlyphAdvance + GlyphWidth) * style.unit;
}

void drawLettering(Image& image, const std::string& text, float left, float baseline, const LetteringStyle& s) {
    float reach = s.halfWidth + s.glowRadius + 0.1f;
    float total = letteringWidth(text, s);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A glyph without strokes still takes up its advance, since gx is worked out from the
        // index.
        if (glyphStrokes(c).empty()) continue;
        float gx = left + i * GlyphAdvance * s.unit;
        int x0 = static_cast<int>(std::floor(gx - reach * s.unit)), x1 = static_cast<int>(std::ceil(gx + (GlyphWidth + reach) * s.unit));
        int y0 = static_cast<int>(std::floor(baseline - (GlyphHeight + reach) * s.unit)), y1 = static_cast<int>(std::ceil(baseline + (reach + 0.6f) * s.unit));
        for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(image.width() - 1, x1); ++x) {
                // Picture rows run down and font units run up from the baseline, hence the
                // reversed difference for uy.
                float ux = (x + 0.5f - gx) / s.unit, uy = (baseline - (y + 0.5f)) / s.unit;
                float d = glyphDistance(c, ux, uy);
                float pixel = 1.0f / s.unit;
                // The edge is a ramp one pixel wide: 0.5 at exactly halfWidth, 1 half a pixel
                // inside and 0 half a pixel outside.
                float coverage = clamp01((s.halfWidth - d) / pixel + 0.5f);
                Colour& p = image.at(x, y);
                if (s.glowRadius > 0.0f && d > s.halfWidth) {
                    float g = std::exp(-2.5f * (d - s.halfWidth) / s.glowRadius) * s.glowStrength;
                    // The exponential is still about 0.08 at glowRadius, so this fades it to zero
                    // over the last 40 percent and leaves no visible rim.
                    g *= 1.0f - smoothstep(s.glowRadius * 0.6f, s.glowRadius, d - s.halfWidth);
                    p.r += s.glow.r * g * (1.0f - p.a * 0.0f);
                    p.g += s.glow.g * g;
                    p.b += s.glow.b * g;
                    p.a = std::max(p.a, g);
                }
                if (coverage > 0.0f) {
                    float u = (x + 0.5f - left) / std::max(total, 1.0f), v = uy / GlyphHeight;
                    Colour c2 = s.colour(u, v);
                    p = lerp(p, c2, coverage);
                    p.a = std::max(p.a, coverage);
                }
            }
    }
}

void drawLetteringCentred(Image& image, const std::string& text, float centreX, float baseline,
                          const LetteringStyle& style) {
    drawLettering(image, text, centreX - letteringWidth(text, style) * 0.5f, baseline, style);
}

Colour titleGold(float u, float v) {
    float shine = 0.75f + 0.25f * std::sin(v * 5.0f + u * 3.0f);
    Colour deep{0.55f, 0.33f, 0.08f, 1.0f}, bright{1.0f, 0.86f, 0.48f, 1.0f};
    // The blend runs from 0.1 at the baseline to 1 at the glyph top, and the shine scales it by
    // 0.5 to 1 without touching alpha.
    Colour c = lerp(deep, bright, clamp01(v * 0.9f + 0.1f));
    return c * shine;
}

}  // namespace selvara::bake
