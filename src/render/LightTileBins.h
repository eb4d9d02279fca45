#pragma once
// Lights gathered by the screen tiles they touch, for a pass that draws each tile once and adds up
// its own lights in one loop at every pixel, instead of drawing every light over its pixels: where
// thousands of small lights overlap, the surface under a pixel is read once and each light costs a
// few instructions rather than a rasterised, blended fragment.
//
// Each frame: `clear`, `add` every light with the pixels it may reach, `finish`. A tile's list holds
// the numbers of the lights whose rectangle touches it, in the order they were added, padded to a
// multiple of four with the padding number (a light that adds nothing), so a shader reads four
// numbers per texel. `tiles` lists only the tiles with lights.
#include <cstdint>
#include <span>
#include <vector>

namespace selvara {

// Pixels [x0, x1) x [y0, y1); it may reach past the screen's edges.
struct PixelRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};

class LightTileBins {
public:
    static constexpr int32_t NumbersPerTexel = 4;
    static constexpr int32_t SmallestTile = 16;
    // Tiles double in size until no more than this many cover the target, which bounds the lists'
    // storage at MaxTiles times the light count.
    static constexpr int32_t MaxTiles = 1024;

    struct Tile {
        float x = 0.0f;  // the tile's lower left pixel
        float y = 0.0f;
        float firstTexel = 0.0f;
        float texelCount = 0.0f;
    };

    // Room for lightCount lights over a width x height target; once, outside the frame.
    void resize(int32_t width, int32_t height, int32_t lightCount);

    void clear();
    // Light number `light` (below the count given to resize) over rect; a rect with no pixel on the
    // target adds nothing.
    void add(int32_t light, const PixelRect& rect);
    void finish(float padding);

    std::span<const Tile> tiles() const { return {tileRecords.data(), tileRecordCount}; }
    // The light numbers of every listed tile, NumbersPerTexel to a texel.
    std::span<const float> lists() const { return {numbers.data(), numberCount}; }
    size_t tileCapacity() const { return tileRecords.size(); }
    size_t listCapacity() const { return numbers.size(); }

    int32_t tileSize = SmallestTile;
    int32_t tilesX = 0;
    int32_t tilesY = 0;

private:
    struct Entry {
        int32_t light;
        int32_t tx0, ty0, tx1, ty1;  // tiles [tx0, tx1] x [ty0, ty1]
    };

    // Every tile's light count, from a difference array marked at each light's four corners.
    void count();

    int32_t width = 0;
    int32_t height = 0;
    std::vector<Entry> entries;
    size_t entryCount = 0;
    // One more tile in each direction than the target has.
    std::vector<int32_t> differences;
    std::vector<int32_t> cursors;
    std::vector<Tile> tileRecords;
    size_t tileRecordCount = 0;
    std::vector<float> numbers;
    size_t numberCount = 0;
};

}  // namespace selvara
