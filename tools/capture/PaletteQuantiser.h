#pragma once
// Reduces an RGB picture to a palette of a few colours, for a sheet small enough to share: median cut
// over a histogram of 5 bits per channel, each box's colour the pixel-weighted mean of what it holds,
// and every pixel the nearest palette colour of its histogram cell. No dithering, so flat areas stay
// flat and compress well. Deterministic: the same picture gives the same palette and indices.
#include <cstdint>
#include <vector>

namespace selvara {

struct PalettePicture {
    // RGB triples, at most the number of colours asked for.
    std::vector<uint8_t> palette;
    // One palette index per pixel, top row first.
    std::vector<uint8_t> indices;

    int32_t colourCount() const { return static_cast<int32_t>(palette.size() / 3); }
};

class PaletteQuantiser {
public:
    static constexpr int32_t MinColours = 2;
    static constexpr int32_t MaxColours = 256;

    // rgb holds pixelCount * 3 bytes; colours from MinColours to MaxColours.
    static PalettePicture quantise(const std::vector<uint8_t>& rgb, int32_t colours);
};

}  // namespace selvara
