#include "render/LightTileBins.h"

#include <gtest/gtest.h>

#include <vector>

using namespace selvara;

namespace {

// The light numbers of one tile, padding included; empty when the tile has no lights.
std::vector<float> tileList(const LightTileBins& bins, int32_t tileX, int32_t tileY) {
    for (const LightTileBins::Tile& tile : bins.tiles()) {
        if (tile.x != float(tileX * bins.tileSize) || tile.y != float(tileY * bins.tileSize)) continue;
        auto lists = bins.lists();
        size_t first = size_t(tile.firstTexel) * LightTileBins::NumbersPerTexel;
        size_t count = size_t(tile.texelCount) * LightTileBins::NumbersPerTexel;
        return {lists.begin() + ptrdiff_t(first), lists.begin() + ptrdiff_t(first + count)};
    }
    return {};
}

}  // namespace

TEST(LightTileBins, TilesGrowUntilFewEnoughCoverTheTarget) {
    struct Case {
        int32_t width, height, tileSize, tilesX, tilesY;
    };
    for (const Case& c : {Case{640, 400, 16, 40, 25}, Case{1920, 1080, 64, 30, 17}, Case{17, 1, 16, 2, 1}}) {
        SCOPED_TRACE(c.width);
        LightTileBins bins;
        bins.resize(c.width, c.height, 10);
        EXPECT_EQ(bins.tileSize, c.tileSize);
        EXPECT_EQ(bins.tilesX, c.tilesX);
        EXPECT_EQ(bins.tilesY, c.tilesY);
        EXPECT_LE(bins.tilesX * bins.tilesY, LightTileBins::MaxTiles);
    }
}

// Lights over a 64 x 32 target of 16-pixel tiles.
TEST(LightTileBins, EachTileListsTheLightsThatTouchItInOrderPaddedToFour) {
    LightTileBins bins;
    bins.resize(64, 32, 8);
    bins.clear();
    bins.add(0, {0, 0, 20, 10});       // tiles x 0-1, y 0
    bins.add(1, {-50, -50, 100, 100});  // every tile
    bins.add(2, {40, 20, 41, 21});      // tile (2, 1)
    bins.add(3, {64, 0, 80, 10});       // off the target: nothing
    bins.add(4, {16, 16, 32, 32});      // exactly tile (1, 1)
    for (int32_t i = 5; i < 8; ++i) bins.add(i, {0, 16, 16, 17});  // tile (0, 1)
    bins.finish(99.0f);

    EXPECT_EQ(tileList(bins, 0, 0), (std::vector<float>{0, 1, 99, 99}));
    EXPECT_EQ(tileList(bins, 1, 0), (std::vector<float>{0, 1, 99, 99}));
    EXPECT_EQ(tileList(bins, 2, 0), (std::vector<float>{1, 99, 99, 99}));
    EXPECT_EQ(tileList(bins, 1, 1), (std::vector<float>{1, 4, 99, 99}));
    EXPECT_EQ(tileList(bins, 2, 1), (std::vector<float>{1, 2, 99, 99}));
    EXPECT_EQ(tileList(bins, 0, 1), (std::vector<float>{1, 5, 6, 7}));
    // Every tile has light 1, so every tile is listed, and the lists follow each other.
    ASSERT_EQ(bins.tiles().size(), 8u);
    float texel = 0.0f;
    for (const LightTileBins::Tile& tile : bins.tiles()) {
        EXPECT_EQ(tile.firstTexel, texel);
        texel += tile.texelCount;
    }
    EXPECT_EQ(bins.lists().size(), size_t(texel) * LightTileBins::NumbersPerTexel);
}

TEST(LightTileBins, AnEmptyFrameListsNothingAndClearForgetsTheLastOne) {
    LightTileBins bins;
    bins.resize(64, 32, 4);
    bins.clear();
    bins.add(0, {0, 0, 64, 32});
    bins.finish(4.0f);
    EXPECT_EQ(bins.tiles().size(), 8u);
    bins.clear();
    bins.finish(4.0f);
    EXPECT_TRUE(bins.tiles().empty());
    EXPECT_TRUE(bins.lists().empty());
}

// Every light over every tile is the most a frame can ask, and it fits.
TEST(LightTileBins, EveryLightOverEveryTileFitsItsStorage) {
    constexpr int32_t Lights = 37;
    LightTileBins bins;
    bins.resize(640, 400, Lights);
    bins.clear();
    for (int32_t i = 0; i < Lights; ++i) bins.add(i, {-1, -1, 641, 401});
    bins.finish(float(Lights));
    EXPECT_EQ(bins.tiles().size(), bins.tileCapacity());
    EXPECT_EQ(bins.lists().size(), bins.listCapacity());
    std::vector<float> last = tileList(bins, 39, 24);
    ASSERT_EQ(last.size(), 40u);
    for (int32_t i = 0; i < Lights; ++i) EXPECT_EQ(last[size_t(i)], float(i));
    EXPECT_EQ(last.back(), float(Lights));
}

// With a record length, each tile's list is given out in runs of that many texels, in order, the
// last run shorter; every light over every tile still fits.
TEST(LightTileBins, LongListsAreGivenOutInRunsOfTheRecordLengthEachWithTheWholeList) {
    struct Case {
        int32_t lights, recordTexels;
        std::vector<float> runs;
    };
    for (const Case& c : {Case{37, 3, {3, 3, 3, 1}}, Case{12, 3, {3}}, Case{8, 3, {2}}, Case{37, 0, {10}}}) {
        SCOPED_TRACE(c.lights * 100 + c.recordTexels);
        LightTileBins bins;
        bins.resize(64, 32, c.lights, c.recordTexels);
        bins.clear();
        for (int32_t i = 0; i < c.lights; ++i) bins.add(i, {-1, -1, 65, 33});
        bins.finish(float(c.lights));
        EXPECT_EQ(bins.tiles().size(), 8 * c.runs.size());
        EXPECT_EQ(bins.tiles().size(), bins.tileCapacity());
        std::vector<float> runs;
        float next = -1.0f, listFirst = -1.0f;
        for (const LightTileBins::Tile& tile : bins.tiles()) {
            if (tile.x != 16.0f || tile.y != 16.0f) continue;
            if (next >= 0.0f) {
                EXPECT_EQ(tile.firstTexel, next);
            } else {
                listFirst = tile.firstTexel;
            }
            next = tile.firstTexel + tile.texelCount;
            runs.push_back(tile.texelCount);
            // Every run also gives the tile's whole list.
            EXPECT_EQ(tile.listFirst, listFirst);
            EXPECT_EQ(tile.listTexels, float((c.lights + 3) / 4));
        }
        EXPECT_EQ(runs, c.runs);
    }
}

// A test trims rows from both ends, from the top and the bottom until a row is kept whole; the rows
// between are kept whole, and so is a rect less than four tiles wide or high.
TEST(LightTileBins, ATestTrimsTheRowsOfARectFromItsCorners) {
    LightTileBins bins;
    bins.resize(64, 96, 2);
    bins.clear();
    // Light 0 over all 4 x 6 tiles. Row 0 reaches nothing, row 1 tiles 1-2, rows 2 and 4 every tile,
    // row 3 nothing (but lies between whole rows), row 5 tiles 1 and 3.
    bins.add(0, {0, 0, 64, 96}, [](int32_t x, int32_t y) {
        return y == 2 || y == 4 || (y == 1 && (x == 1 || x == 2)) || (y == 5 && (x == 1 || x == 3));
    });
    // Light 1 over 3 x 3 tiles reaches none of them, but is kept whole.
    bins.add(1, {0, 0, 48, 48}, [](int32_t, int32_t) { return false; });
    bins.finish(9.0f);
    const std::vector<float> both{0, 1, 9, 9}, first{0, 9, 9, 9}, second{1, 9, 9, 9};
    const std::vector<float> none;
    const std::vector<std::vector<float>> expected[6] = {
        {second, second, second, none}, {second, both, both, none}, {both, both, both, first},
        {first, first, first, first},   {first, first, first, first}, {none, first, first, first},
    };
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(tileList(bins, x, y), expected[y][size_t(x)]) << x << ", " << y;
}

// Rows longer than one 64-tile word are trimmed the same way: ends in different words, on the
// words' edges, and rows that reach nothing.
TEST(LightTileBins, RowsWiderThanAWordAreTrimmedAtBothEnds) {
    LightTileBins bins;
    bins.resize(2048, 64, 2);
    ASSERT_EQ(bins.tilesX, 128);
    ASSERT_EQ(bins.tilesY, 4);
    bins.clear();
    const PixelRect all{0, 0, 2048, 64};
    // Light 0: row 0 tile 70 alone, row 1 tiles 3 to 100, row 2 whole (the top stops there), row 3
    // tile 127 alone.
    bins.add(0, all, [](int32_t x, int32_t y) {
        return (y == 0 && x == 70) || (y == 1 && (x == 3 || x == 100)) || y == 2 || (y == 3 && x == 127);
    });
    // Light 1: row 0 nothing, row 1 tile 64, row 2 tile 63, row 3 whole.
    bins.add(1, all, [](int32_t x, int32_t y) { return (y == 1 && x == 64) || (y == 2 && x == 63) || y == 3; });
    bins.finish(9.0f);
    struct Span {
        int32_t x0, x1;  // x0 > x1: none
    };
    const Span expected[2][4] = {{{70, 70}, {3, 100}, {0, 127}, {127, 127}}, {{1, 0}, {64, 64}, {63, 63}, {0, 127}}};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            std::vector<float> list;
            for (int32_t light = 0; light < 2; ++light)
                if (x >= expected[light][y].x0 && x <= expected[light][y].x1) list.push_back(float(light));
            if (!list.empty()) list.resize(4, 9.0f);
            ASSERT_EQ(tileList(bins, x, y), list) << x << ", " << y;
        }
}
