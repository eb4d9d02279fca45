/*
 * Sorts lights into per-tile lists with a counting sort. resize allocates for the worst case; each
 * frame then records one entry per light with a span of tiles per row, and finish counts the
 * lights of each tile, lays the lists out back to back and writes the light numbers into them. The
 * counts and cursors are indexed by tile, row by row.
 */
#include "render/LightTileBins.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace selvara {

void LightTileBins::resize(int32_t targetWidth, int32_t targetHeight, int32_t lightCount, int32_t texelsPerRecord) {
    width = std::max(targetWidth, 1);
    height = std::max(targetHeight, 1);
    tileSize = SmallestTile;
    // For 1920 x 1080, 16 gives 120 x 68 = 8160 tiles and 32 gives 60 x 34 = 2040, so the size
    // settles at 64 with 30 x 17 = 510.
    for (;;) {
        tilesX = (width + tileSize - 1) / tileSize;
        tilesY = (height + tileSize - 1) / tileSize;
        if (tilesX * tilesY <= MaxTiles) break;
        tileSize *= 2;
    }
    const size_t tileCount = size_t(tilesX) * size_t(tilesY);
    const size_t lights = size_t(std::max(lightCount, 0));
    // A tile can hold each light once, so its longest list is the light count rounded up to whole
    // texels: 10 lights need 12 numbers, or 3 texels.
    const size_t longestList = (lights + NumbersPerTexel - 1) / NumbersPerTexel * NumbersPerTexel;
    const size_t longestTexels = std::max<size_t>(longestList / NumbersPerTexel, 1);
    recordTexels = texelsPerRecord > 0 ? texelsPerRecord : int32_t(longestTexels);
    const size_t recordsPerTile = (longestTexels + size_t(recordTexels) - 1) / size_t(recordTexels);
    entries.assign(lights, Entry{});
    spans.assign(lights * size_t(tilesY), Span{});
    differences.assign(size_t(tilesX + 1) * size_t(tilesY), 0);
    cursors.assign(tileCount, 0);
    tileRecords.assign(tileCount * recordsPerTile, Tile{});
    numbers.assign(tileCount * longestList, 0.0f);
    clear();
}

// Only the counts are reset; the vectors keep their size, so a frame allocates nothing.
void LightTileBins::clear() {
    entryCount = 0;
    spanCount = 0;
    tileRecordCount = 0;
    numberCount = 0;
}

bool LightTileBins::tilesOf(const PixelRect& rect, int32_t& tx0, int32_t& ty0, int32_t& tx1, int32_t& ty1) const {
    int32_t x0 = std::max(rect.x0, 0), y0 = std::max(rect.y0, 0);
    int32_t x1 = std::min(rect.x1, width), y1 = std::min(rect.y1, height);
    if (x0 >= x1 || y0 >= y1) return false;
    // x1 and y1 are exclusive, hence the - 1: with 64-pixel tiles, a rectangle ending at x1 = 64
    // stays in tile 0.
    tx0 = x0 / tileSize, ty0 = y0 / tileSize, tx1 = (x1 - 1) / tileSize, ty1 = (y1 - 1) / tileSize;
    return true;
}

void LightTileBins::add(int32_t light, const PixelRect& rect) {
    GF_ASSERT(entryCount < entries.size());
    // Reports every tile as reached, so nothing is trimmed; 64 is handled apart because shifting a
    // 64-bit value by 64 is undefined.
    addRows(light, rect,
            [](int32_t, int32_t, int32_t count) { return count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1; });
}

void LightTileBins::count() {
    // The extra column takes the -1 of a span that ends at the last tile, which would otherwise
    // fall into the next row.
    const int32_t stride = tilesX + 1;
    std::fill(differences.begin(), differences.end(), 0);
    int32_t* d = differences.data();
    for (size_t e = 0; e < entryCount; ++e) {
        const Entry& entry = entries[e];
        const Span* span = &spans[entry.firstSpan];
        for (int32_t ty = entry.ty0; ty <= entry.ty1; ++ty, ++span) {
            if (span->x0 > span->x1) continue;
            // In a row of four tiles, a span [1, 2] marks +1 at 1 and -1 at 3, which sum to 0, 1,
            // 1, 0.
            d[ty * stride + span->x0] += 1, d[ty * stride + span->x1 + 1] -= 1;
        }
    }
    // Running sums along the rows leave each tile's count in place.
    for (int32_t y = 0; y < tilesY; ++y)
        for (int32_t x = 1; x < tilesX; ++x) d[y * stride + x] += d[y * stride + x - 1];
}

void LightTileBins::finish(float padding) {
    count();
    int32_t texel = 0;
    tileRecordCount = 0;
    for (int32_t ty = 0; ty < tilesY; ++ty)
        for (int32_t tx = 0; tx < tilesX; ++tx) {
            const int32_t lights = differences[size_t(ty * (tilesX + 1) + tx)];
            cursors[size_t(ty * tilesX + tx)] = texel * NumbersPerTexel;
            if (lights == 0) continue;
            const int32_t texels = (lights + NumbersPerTexel - 1) / NumbersPerTexel;
            // With recordTexels = 2, a list of 5 texels gives records of 2, 2 and 1.
            for (int32_t first = 0; first < texels; first += recordTexels)
                tileRecords[tileRecordCount++] = {float(tx * tileSize), float(ty * tileSize),
                                                  float(texel + first), float(std::min(recordTexels, texels - first)),
                                                  float(texel),         float(texels)};
            // The padding goes in first; the lights overwrite all but the list's tail.
            std::fill_n(numbers.begin() + (texel + texels - 1) * NumbersPerTexel, NumbersPerTexel, padding);
            texel += texels;
        }
    numberCount = size_t(texel) * NumbersPerTexel;
    float* out = numbers.data();
    // Walking the entries in the order they were added keeps that order within each tile's list,
    // as every write advances its tile's cursor by one.
    for (size_t e = 0; e < entryCount; ++e) {
        const Entry& entry = entries[e];
        const float light = float(entry.light);
        const Span* span = &spans[entry.firstSpan];
        int32_t* cursor = &cursors[size_t(entry.ty0 * tilesX)];
        for (int32_t ty = entry.ty0; ty <= entry.ty1; ++ty, ++span, cursor += tilesX) {
            // Held in registers: the stores through cursor could otherwise alias the span.
            const int32_t x0 = span->x0, x1 = span->x1;
            for (int32_t tx = x0; tx <= x1; ++tx) out[cursor[tx]++] = light;
        }
    }
}

}  // namespace selvara
