#pragma once
// A tiny 5x7 pixel font for labelling pictures on the CPU (captures, the rehearsal overlay): digits,
// both cases of the letters and a little punctuation, drawn straight into 8-bit RGB rows. Any character without a glyph draws
// as '?'. Drawing clips to the picture, so a label may run off its edge.
#include <cstdint>
#include <string_view>
#include <vector>

namespace selvara {

struct TextColour {
    uint8_t r = 255, g = 255, b = 255;
};

class BitmapFont {
public:
    static constexpr int32_t GlyphWidth = 5;
    static constexpr int32_t GlyphHeight = 7;
    // One blank column between glyphs.
    static constexpr int32_t Advance = GlyphWidth + 1;

    static bool hasGlyph(char c);
    // Whether the glyph's pixel at column x (0 left), row y (0 top) is set; '?' for unknown characters.
    static bool pixel(char c, int32_t x, int32_t y);

    // Size of text drawn with every glyph pixel a scale x scale square.
    static int32_t textWidth(std::string_view text, int32_t scale);
    static int32_t textHeight(int32_t scale) { return GlyphHeight * scale; }

    // rgb holds width * height * 3 bytes, top row first; (x, y) is the text's top-left corner.
    static void draw(std::vector<uint8_t>& rgb, int32_t width, int32_t height, int32_t x, int32_t y,
                     std::string_view text, int32_t scale, TextColour colour);
};

}  // namespace selvara
