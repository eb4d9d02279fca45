#pragma once
// Lights gathered by the screen tiles and depth slices (cells) they reach, for a pass that draws each
// tile once and, at every pixel, adds up only the lights of the pixel's own cell in one loop, instead
// of drawing every light over its pixels: where thousands of small lights overlap, the surface under
// a pixel is read once and each light costs a few instructions rather than a rasterised, blended
// fragment, and lights far in front of or behind the surface are never looked at.
//
// Each frame: `clear` with the view distances the slices divide, `add` every light with the pixels
// and the distances it may reach, `finish`. A cell's list holds the numbers of its lights in the
// order they were added, padded to a multiple of four with the padding number (a light that adds
// nothing), so a shader reads four numbers per texel. `tiles` lists only the tiles with lights.
// When a frame's lists would not fit their storage the frame is binned with one slice instead,
// which always fits.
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
    // storage.
    static constexpr int32_t MaxTiles = 1024;

    struct Tile {
        float x = 0.0f;  // the tile's lower left pixel
        float y = 0.0f;
        float firstCell = 0.0f;  // the tile's first slice; its slices follow
        float unused = 0.0f;
    };

    // Room for lightCount lights over a width x height target cut into sliceCount depth slices;
    // once, outside the frame.
    void resize(int32_t width, int32_t height, int32_t lightCount, int32_t sliceCount);

    // The slices divide view distances [nearest, farthest) evenly.
    void clear(float nearest, float farthest);
    // Light number `light` (below the count given to resize) over rect and view distances [low, high];
    // a rect with no pixel on the target or distances outside the slices add nothing.
    void add(int32_t light, const PixelRect& rect, float low, float high);
    void finish(float padding);

    std::span<const Tile> tiles() const { return {tileRecords.data(), tileRecordCount}; }
    // Two floats per cell, tile by tile and slice by slice within a tile: the first texel of the
    // cell's list and its texel count.
    std::span<const float> cells() const { return {cellRanges.data(), cellRanges.size()}; }
    // The light numbers of every listed cell, NumbersPerTexel to a texel.
    std::span<const float> lists() const { return {numbers.data(), numberCount}; }
    size_t tileCapacity() const { return tileRecords.size(); }
    size_t listCapacity() const { return numbers.size(); }
    // The view distance where slice 0 starts, and slices per unit of distance, for this frame.
    float sliceStart() const { return nearest; }
    float slicesPerUnit() const { return sliceScale; }
    // The slices this frame was binned with: the count given to resize, or 1.
    int32_t frameSlices() const { return sliceCountThisFrame; }

    int32_t tileSize = SmallestTile;
    int32_t tilesX = 0;
    int32_t tilesY = 0;
    int32_t slices = 1;

private:
    struct Entry {
        int32_t light;
        int32_t tx0, ty0, tx1, ty1;  // tiles [tx0, tx1] x [ty0, ty1]
        float low, high;
    };

    // Counts every cell's lights with `frameSlices` slices; the numbers the lists need, padded.
    size_t count(int32_t frameSlices);
    int32_t sliceOf(float distance, int32_t frameSlices) const;

    int32_t width = 0;
    int32_t height = 0;
    float nearest = 0.0f;
    float farthest = 0.0f;
    float sliceScale = 0.0f;
    int32_t sliceCountThisFrame = 1;
    std::vector<Entry> entries;
    size_t entryCount = 0;
    std::vector<int32_t> counts;
    std::vector<int32_t> cursors;
    std::vector<float> cellRanges;
    std::vector<Tile> tileRecords;
    size_t tileRecordCount = 0;
    std::vector<float> numbers;
    size_t numberCount = 0;
};

}  // namespace selvara
