#pragma once
// The show's own lettering: every glyph is a few polylines on a 4 × 6 grid (x right, y up, baseline at
// y = 0, cap height 6). The same strokes draw the font atlas the vector-text meshes map into, the title
// lettering and the setup dialog's bitmap, so the letters look alike wherever they appear.
#include <vector>

namespace selvara::bake {

struct StrokePoint {
    float x, y;
};
using Stroke = std::vector<StrokePoint>;

// The characters the font has, in atlas order: A–Z, 0–9, then " -.!?'".
const char* strokeFontCharacters();
// The strokes of a character (upper-cased); empty for a space or an unknown character.
const std::vector<Stroke>& glyphStrokes(char c);
// Index of a character in the atlas order, or -1.
int glyphIndex(char c);

constexpr float GlyphWidth = 4.0f;
constexpr float GlyphHeight = 6.0f;
constexpr float GlyphAdvance = 5.5f;  // width plus letter spacing

// Distance from a point to the nearest stroke of a glyph, in glyph units.
float glyphDistance(char c, float x, float y);

}  // namespace selvara::bake
