#include "render/LightTileBins.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"

namespace selvara {

void LightTileBins::resize(int32_t targetWidth, int32_t targetHeight, int32_t lightCount, int32_t sliceCount) {
    width = std::max(targetWidth, 1);
    height = std::max(targetHeight, 1);
    slices = std::max(sliceCount, 1);
    tileSize = SmallestTile;
    for (;;) {
        tilesX = (width + tileSize - 1) / tileSize;
        tilesY = (height + tileSize - 1) / tileSize;
        if (tilesX * tilesY <= MaxTiles) break;
        tileSize *= 2;
    }
    const size_t tileCount = size_t(tilesX) * size_t(tilesY);
    const size_t cellCount = tileCount * size_t(slices);
    const size_t lights = size_t(std::max(lightCount, 0));
    const size_t longestList = (lights + NumbersPerTexel - 1) / NumbersPerTexel * NumbersPerTexel;
    entries.assign(lights, Entry{});
    counts.assign(cellCount, 0);
    cursors.assign(cellCount, 0);
    cellRanges.assign(cellCount * 2, 0.0f);
    tileRecords.assign(tileCount, Tile{});
    // Every light in every tile once (what one slice can need), and more for lights cut by slices.
    numbers.assign(tileCount * longestList + cellCount * NumbersPerTexel, 0.0f);
    clear(0.0f, 1.0f);
}

void LightTileBins::clear(float nearestDistance, float farthestDistance) {
    nearest = nearestDistance;
    farthest = farthestDistance;
    entryCount = 0;
    tileRecordCount = 0;
    numberCount = 0;
}

void LightTileBins::add(int32_t light, const PixelRect& rect, float low, float high) {
    GF_ASSERT(entryCount < entries.size());
    if (entryCount >= entries.size()) return;
    int32_t x0 = std::max(rect.x0, 0), y0 = std::max(rect.y0, 0);
    int32_t x1 = std::min(rect.x1, width), y1 = std::min(rect.y1, height);
    if (x0 >= x1 || y0 >= y1 || !(high >= nearest) || !(low < farthest)) return;
    entries[entryCount++] = {light, x0 / tileSize, y0 / tileSize, (x1 - 1) / tileSize, (y1 - 1) / tileSize, low, high};
}

int32_t LightTileBins::sliceOf(float distance, int32_t frameSlices) const {
    float s = (distance - nearest) * sliceScale;
    if (!(s > 0.0f)) return 0;
    return std::min(int32_t(s), frameSlices - 1);
}

size_t LightTileBins::count(int32_t frameSlices) {
    sliceScale = farthest > nearest ? float(frameSlices) / (farthest - nearest) : 0.0f;
    std::fill(counts.begin(), counts.end(), 0);
    for (size_t e = 0; e < entryCount; ++e) {
        const Entry& entry = entries[e];
        const int32_t s0 = sliceOf(entry.low, frameSlices), s1 = sliceOf(entry.high, frameSlices);
        for (int32_t ty = entry.ty0; ty <= entry.ty1; ++ty)
            for (int32_t tx = entry.tx0; tx <= entry.tx1; ++tx) {
                int32_t* cell = &counts[size_t(ty * tilesX + tx) * size_t(slices)];
                for (int32_t s = s0; s <= s1; ++s) ++cell[s];
            }
    }
    size_t total = 0;
    for (int32_t c : counts) total += size_t((c + NumbersPerTexel - 1) / NumbersPerTexel * NumbersPerTexel);
    return total;
}

void LightTileBins::finish(float padding) {
    int32_t frameSlices = slices;
    if (count(frameSlices) > numbers.size()) count(frameSlices = 1);
    sliceCountThisFrame = frameSlices;

    int32_t texel = 0;
    tileRecordCount = 0;
    std::fill(cellRanges.begin(), cellRanges.end(), 0.0f);
    for (int32_t t = 0; t < tilesX * tilesY; ++t) {
        bool lit = false;
        for (int32_t s = 0; s < frameSlices; ++s) {
            const size_t cell = size_t(t) * size_t(slices) + size_t(s);
            cursors[cell] = texel * NumbersPerTexel;
            if (counts[cell] == 0) continue;
            const int32_t texels = (counts[cell] + NumbersPerTexel - 1) / NumbersPerTexel;
            cellRanges[cell * 2] = float(texel);
            cellRanges[cell * 2 + 1] = float(texels);
            // The padding goes in first; the lights overwrite all but the list's tail.
            std::fill_n(numbers.begin() + (texel + texels - 1) * NumbersPerTexel, NumbersPerTexel, padding);
            texel += texels;
            lit = true;
        }
        if (lit)
            tileRecords[tileRecordCount++] = {float(t % tilesX * tileSize), float(t / tilesX * tileSize),
                                              float(size_t(t) * size_t(slices)), 0.0f};
    }
    numberCount = size_t(texel) * NumbersPerTexel;
    for (size_t e = 0; e < entryCount; ++e) {
        const Entry& entry = entries[e];
        const int32_t s0 = sliceOf(entry.low, frameSlices), s1 = sliceOf(entry.high, frameSlices);
        for (int32_t ty = entry.ty0; ty <= entry.ty1; ++ty)
            for (int32_t tx = entry.tx0; tx <= entry.tx1; ++tx) {
                int32_t* cursor = &cursors[size_t(ty * tilesX + tx) * size_t(slices)];
                for (int32_t s = s0; s <= s1; ++s) numbers[size_t(cursor[s]++)] = float(entry.light);
            }
    }
}

}  // namespace selvara
