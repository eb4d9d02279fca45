#pragma once
// Lights gathered by the screen tiles they touch, for a pass that draws each tile once and adds up
// its own lights in one loop at every pixel, instead of drawing every light over its pixels: where
// thousands of small lights overlap, the surface under a pixel is read once and each light costs a
// few instructions rather than a rasterised, blended fragment.
//
// Each frame: `clear`, `add` every light with the pixels it may reach, `finish`. A tile's list holds
// the numbers of the lights whose rectangle touches it, in the order they were added, padded to a
// multiple of four with the padding number (a light that adds nothing), so a shader reads four
// numbers per texel. `tiles` lists only the tiles with lights: one record per tile, or, when resize
// was given a record length, one per run of that many texels of its list (the last run shorter),
// each with the whole list as well.
// A light's rectangle may be trimmed tile by tile (`add` with a test): a light that is round on
// screen leaves its rectangle's corners.
#include <algorithm>
#include <bit>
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
        float firstTexel = 0.0f;  // the record's run of the tile's list
        float texelCount = 0.0f;
        float listFirst = 0.0f;  // the tile's whole list, which every record of the tile shares
        float listTexels = 0.0f;
    };

    // Room for lightCount lights over a width x height target; once, outside the frame. A tile's list
    // is given out in records of at most texelsPerRecord texels each (0: the whole list in one).
    void resize(int32_t width, int32_t height, int32_t lightCount, int32_t texelsPerRecord = 0);

    void clear();
    // Light number `light` (below the count given to resize) over rect; a rect with no pixel on the
    // target adds nothing.
    void add(int32_t light, const PixelRect& rect);
    // The same, without the tiles at the ends of rect's rows where reaches(tileX, tileY) fails: from
    // each end of a row, tiles are dropped until one is reached. Rows are trimmed from the top and
    // the bottom until one is reached at both ends; the rows between them are kept whole, which
    // keeps every reached tile of a convex shape such as a light's disc. A rect less than four
    // tiles wide or high is kept whole: trimming it would cost more than it saves.
    template <typename Reaches>
    void add(int32_t light, const PixelRect& rect, Reaches reaches);
    // The same trimming, told a row's reached tiles a word at a time: reachedRow(tileY, tileX, count)
    // for 1 to 64 tiles from tileX gives a word whose bit i is set when tile tileX + i is reached.
    // A caller that tests a row's tiles side by side finds both ends of the row without a branch
    // waiting on each tile's test.
    template <typename ReachedRow>
    void addRows(int32_t light, const PixelRect& rect, ReachedRow reachedRow);
    void finish(float padding);

    std::span<const Tile> tiles() const { return {tileRecords.data(), tileRecordCount}; }
    // The light numbers of every listed tile, NumbersPerTexel to a texel.
    std::span<const float> lists() const { return {numbers.data(), numberCount}; }
    size_t tileCapacity() const { return tileRecords.size(); }
    int32_t targetWidth() const { return width; }
    int32_t targetHeight() const { return height; }
    size_t listCapacity() const { return numbers.size(); }

    int32_t tileSize = SmallestTile;
    int32_t tilesX = 0;
    int32_t tilesY = 0;

private:
    // The tiles [x0, x1] of one row; empty when x0 > x1.
    struct Span {
        int32_t x0, x1;
    };
    struct Entry {
        int32_t light;
        int32_t ty0, ty1;  // rows [ty0, ty1], their spans from firstSpan on
        size_t firstSpan;
    };

    // The tile rectangle of rect on the target; false when it has no pixel there.
    bool tilesOf(const PixelRect& rect, int32_t& tx0, int32_t& ty0, int32_t& tx1, int32_t& ty1) const;
    // Every tile's light count, from a difference array marked at both ends of each light's spans.
    void count();

    int32_t width = 0;
    int32_t height = 0;
    int32_t recordTexels = 0;
    std::vector<Entry> entries;
    size_t entryCount = 0;
    std::vector<Span> spans;
    size_t spanCount = 0;
    // One more tile in each row than the target has.
    std::vector<int32_t> differences;
    std::vector<int32_t> cursors;
    std::vector<Tile> tileRecords;
    size_t tileRecordCount = 0;
    std::vector<float> numbers;
    size_t numberCount = 0;
};

template <typename Reaches>
void LightTileBins::add(int32_t light, const PixelRect& rect, Reaches reaches) {
    addRows(light, rect, [&](int32_t tileY, int32_t tileX, int32_t count) {
        uint64_t reached = 0;
        for (int32_t i = 0; i < count; ++i) reached |= uint64_t(reaches(tileX + i, tileY) ? 1 : 0) << i;
        return reached;
    });
}

template <typename ReachedRow>
void LightTileBins::addRows(int32_t light, const PixelRect& rect, ReachedRow reachedRow) {
    int32_t tx0, ty0, tx1, ty1;
    if (entryCount >= entries.size() || !tilesOf(rect, tx0, ty0, tx1, ty1)) return;
    entries[entryCount++] = {light, ty0, ty1, spanCount};
    Span* rows = &spans[spanCount];
    spanCount += size_t(ty1 - ty0 + 1);
    if (tx1 - tx0 < 3 || ty1 - ty0 < 3) {
        for (int32_t ty = ty0; ty <= ty1; ++ty) rows[ty - ty0] = {tx0, tx1};
        return;
    }
    // Trims one row to its first and last reached tile, {tx1 + 1, tx1} when none is; true when it
    // kept the whole row.
    auto trim = [&](int32_t ty) {
        Span& span = rows[ty - ty0];
        span = {tx1 + 1, tx1};
        for (int32_t x = tx0; x <= tx1; x += 64) {
            const int32_t count = std::min(tx1 - x + 1, 64);
            const uint64_t reached = reachedRow(ty, x, count);
            if (reached == 0) continue;
            span.x0 = x + std::countr_zero(reached);
            if (x + count > tx1) {
                span.x1 = x + 63 - std::countl_zero(reached);
                break;
            }
            // A row of more than 64 tiles: its last reached tile, a word at a time from its end.
            for (int32_t end = tx1;; end -= 64) {
                const int32_t first = std::max(end - 63, x);
                const uint64_t last = reachedRow(ty, first, end - first + 1);
                if (last == 0) continue;
                span.x1 = first + 63 - std::countl_zero(last);
                break;
            }
            break;
        }
        return span.x0 == tx0 && span.x1 == tx1;
    };
    // Rows are trimmed from the top and from the bottom until one keeps its whole width; the rows
    // between are kept whole, as a round light keeps them.
    int32_t top = ty0, bottom = ty1;
    while (top <= bottom && !trim(top)) ++top;
    while (bottom > top && !trim(bottom)) --bottom;
    for (int32_t ty = top + 1; ty < bottom; ++ty) rows[ty - ty0] = {tx0, tx1};
}

}  // namespace selvara
