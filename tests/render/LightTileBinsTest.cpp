#include "render/LightTileBins.h"

#include <gtest/gtest.h>

#include <vector>

using namespace selvara;

namespace {

// The light numbers of one cell, padding included.
std::vector<float> cellList(const LightTileBins& bins, int32_t tileX, int32_t tileY, int32_t slice) {
    size_t cell = size_t(tileY * bins.tilesX + tileX) * size_t(bins.slices) + size_t(slice);
    auto ranges = bins.cells();
    auto lists = bins.lists();
    size_t first = size_t(ranges[cell * 2]) * LightTileBins::NumbersPerTexel;
    size_t count = size_t(ranges[cell * 2 + 1]) * LightTileBins::NumbersPerTexel;
    return {lists.begin() + ptrdiff_t(first), lists.begin() + ptrdiff_t(first + count)};
}

}  // namespace

TEST(LightTileBins, TilesGrowUntilFewEnoughCoverTheTarget) {
    struct Case {
        int32_t width, height, tileSize, tilesX, tilesY;
    };
    for (const Case& c : {Case{640, 400, 16, 40, 25}, Case{1920, 1080, 64, 30, 17}, Case{17, 1, 16, 2, 1}}) {
        SCOPED_TRACE(c.width);
        LightTileBins bins;
        bins.resize(c.width, c.height, 10, 2);
        EXPECT_EQ(bins.tileSize, c.tileSize);
        EXPECT_EQ(bins.tilesX, c.tilesX);
        EXPECT_EQ(bins.tilesY, c.tilesY);
        EXPECT_LE(bins.tilesX * bins.tilesY, LightTileBins::MaxTiles);
    }
}

// Three lights over a 64 x 32 target of 16-pixel tiles, distances 0 to 10 in two slices.
TEST(LightTileBins, EachCellListsTheLightsThatReachItInOrderPaddedToFour) {
    LightTileBins bins;
    bins.resize(64, 32, 8, 2);
    bins.clear(0.0f, 10.0f);
    bins.add(0, {0, 0, 20, 10}, 1.0f, 2.0f);       // tiles x 0-1, y 0; near slice
    bins.add(1, {-50, -50, 100, 100}, 4.0f, 6.0f);  // every tile, both slices
    bins.add(2, {40, 20, 41, 21}, 8.0f, 9.0f);      // tile (2, 1), far slice
    bins.add(3, {64, 0, 80, 10}, 1.0f, 2.0f);       // off the target: nothing
    bins.add(4, {0, 0, 10, 10}, 11.0f, 12.0f);      // beyond the slices: nothing
    bins.finish(99.0f);

    EXPECT_EQ(bins.frameSlices(), 2);
    EXPECT_EQ(cellList(bins, 0, 0, 0), (std::vector<float>{0, 1, 99, 99}));
    EXPECT_EQ(cellList(bins, 0, 0, 1), (std::vector<float>{1, 99, 99, 99}));
    EXPECT_EQ(cellList(bins, 1, 0, 0), (std::vector<float>{0, 1, 99, 99}));
    EXPECT_EQ(cellList(bins, 2, 1, 1), (std::vector<float>{1, 2, 99, 99}));
    EXPECT_EQ(cellList(bins, 3, 1, 0), (std::vector<float>{1, 99, 99, 99}));
    EXPECT_FLOAT_EQ(bins.sliceStart(), 0.0f);
    EXPECT_FLOAT_EQ(bins.slicesPerUnit(), 0.2f);

    // Every tile has light 1, so every tile is listed, at its lower left pixel and first cell.
    ASSERT_EQ(bins.tiles().size(), 8u);
    EXPECT_EQ(bins.tiles()[5].x, 16.0f);
    EXPECT_EQ(bins.tiles()[5].y, 16.0f);
    EXPECT_EQ(bins.tiles()[5].firstCell, 10.0f);
}

TEST(LightTileBins, AnEmptyFrameListsNothingAndClearForgetsTheLastOne) {
    LightTileBins bins;
    bins.resize(64, 32, 4, 2);
    bins.clear(0.0f, 1.0f);
    bins.add(0, {0, 0, 64, 32}, 0.0f, 1.0f);
    bins.finish(4.0f);
    EXPECT_EQ(bins.tiles().size(), 8u);
    bins.clear(0.0f, 1.0f);
    bins.finish(4.0f);
    EXPECT_TRUE(bins.tiles().empty());
    EXPECT_TRUE(bins.lists().empty());
}

// Lights that each reach every tile and every slice need more than the storage holds for sliced
// lists; the frame is binned with one slice, where every list still holds every light.
TEST(LightTileBins, ListsThatWouldNotFitFallBackToOneSlice) {
    constexpr int32_t Lights = 64;
    constexpr int32_t Slices = 8;
    LightTileBins bins;
    bins.resize(64, 32, Lights, Slices);
    bins.clear(0.0f, 8.0f);
    for (int32_t i = 0; i < Lights; ++i) bins.add(i, {0, 0, 64, 32}, 0.0f, 8.0f);
    bins.finish(float(Lights));
    EXPECT_EQ(bins.frameSlices(), 1);
    EXPECT_LE(bins.lists().size(), bins.listCapacity());
    std::vector<float> all = cellList(bins, 3, 1, 0);
    ASSERT_EQ(all.size(), size_t(Lights));
    for (int32_t i = 0; i < Lights; ++i) EXPECT_EQ(all[size_t(i)], float(i));
    EXPECT_TRUE(cellList(bins, 3, 1, 1).empty());
}
