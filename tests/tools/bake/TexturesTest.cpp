// The pictures as the show samples them: sizes the loaders turn into 2-D textures, seamless tiling for
// surfaces that repeat, normal maps that match their surfaces, and designs rather than flat fills.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/DataPaths.h"
#include "demo/SharedLists.h"
#include "placements/Placements.h"
#include "textures/Textures.h"

namespace selvara::bake {
namespace {

// The pictures are designed once, on first use, and shared by the texture tests. They are keyed by
// their name below the data folder, so lookups have to build the same form of key; a second
// picture of the same name would replace the first.
const std::map<std::string, NamedImage>& pictures() {
    static const std::map<std::string, NamedImage> byName = [] {
        std::map<std::string, NamedImage> out;
        for (NamedImage& picture : designTextures()) out[picture.name] = picture;
        return out;
    }();
    return byName;
}

// at() throws when the picture does not exist. The first test therefore asserts that a listed
// texture is there before it calls this.
const Image& picture(const std::string& name) { return pictures().at(belowDataFolder(TextureFolder) + name).image; }

// A power of two has a single bit set, so taking away 1 clears it: 256 & 255 is 0, while 48 & 47
// leaves 32. Zero would pass the bit test and is ruled out first.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Compares two columns, or two rows when columns is false; x0 and x1 are then row numbers. The
// differences in red, green and blue are added up per texel and averaged along the line, and alpha
// is left out.
float meanDifference(const Image& image, int x0, int x1, bool columns) {
    float sum = 0.0f;
    int n = columns ? image.height() : image.width();
    for (int i = 0; i < n; ++i) {
        const Colour& a = columns ? image.at(x0, i) : image.at(i, x0);
        const Colour& b = columns ? image.at(x1, i) : image.at(i, x1);
        sum += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    }
    return sum / n;
}

TEST(Textures, EveryListedTextureIsAtLeastTwoTexelsHighWithPowerOfTwoSides) {
    for (const char* name : SharedTextureFiles) {
        ASSERT_TRUE(pictures().count(belowDataFolder(TextureFolder) + name)) << name;
        const Image& image = picture(name);
        EXPECT_GE(image.height(), 2) << name;
        EXPECT_TRUE(powerOfTwo(image.width()) && powerOfTwo(image.height())) << name;
    }
    for (const char* face : CubeFaceFiles) {
        const Image& image = picture(face);
        EXPECT_EQ(image.width(), image.height()) << face;
        EXPECT_EQ(image.width(), picture(CubeFaceFiles[0]).width()) << face;
    }
    const Image& loading = pictures().at(belowDataFolder(LoadingImage)).image;
    // A 16 to 10 picture, checked by cross-multiplying so that no division rounds: 1280 by 800
    // gives 12800 on both sides.
    EXPECT_EQ(loading.width() * 10, loading.height() * 16);
}

TEST(Textures, SurfacesAreDesignedNotFlat) {
    const std::set<std::string> solid = {"black.png", "white.png", "blue.png", "orange.png", "dark_gray.png"};
    for (const char* name : SharedTextureFiles) {
        const Image& image = picture(name);
        float lo = 1e9f, hi = -1e9f;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Alpha is part of the sum, so a picture whose shape lies in its alpha alone still
                // counts as designed.
                float v = image.at(x, y).r + image.at(x, y).g + image.at(x, y).b + image.at(x, y).a;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        // The plain colours must be exactly even from texel to texel; the others need a spread of
        // more than 0.3 in the summed channels.
        if (solid.count(name)) EXPECT_EQ(lo, hi) << name;
        else EXPECT_GT(hi - lo, 0.3f) << name;
    }
}

TEST(Textures, TilingSurfacesHaveNoSeam) {
    // Across the wrap the picture must change no more than between neighbouring texels inside it.
    for (const char* name : {"noise.png", "perlin_noise_seamless.jpg", "brick03.jpg", "floor-diff.jpg", "floor-dot3.jpg",
                             "owall-diff.jpg", "metal2-diff.jpg", "metal2-dot3.jpg", "metal-detail.jpg", "metal-detail2.jpg",
                             "metal-detail-dot3.jpg", "1375-diffuse.jpg", "mud.jpg", "snow.jpg", "stone.jpg",
                             "terrain_detail.jpg", "terrain_detail-dot3.jpg", "robot_silhuette.jpg"}) {
        const Image& image = picture(name);
        int w = image.width(), h = image.height();
        // The yardstick is the mean step between two neighbouring columns and two neighbouring
        // rows at the middle of the picture.
        float inside = (meanDifference(image, w / 2 - 1, w / 2, true) + meanDifference(image, h / 2 - 1, h / 2, false)) * 0.5f;
        // The last column is compared with the first, which meet when the picture repeats. With an
        // inside step of 0.05 the wrap may reach 0.12; the fixed 0.02 keeps a smooth middle from
        // demanding a perfect match.
        EXPECT_LE(meanDifference(image, w - 1, 0, true), inside * 2.0f + 0.02f) << name;
        EXPECT_LE(meanDifference(image, h - 1, 0, false), inside * 2.0f + 0.02f) << name;
    }
}

TEST(Textures, NormalMapsAreUnitAndTiltWithTheirSurfaces) {
    for (const char* name : {"floor-dot3.jpg", "metal2-dot3.jpg", "metal-detail-dot3.jpg", "terrain_detail-dot3.jpg"}) {
        const Image& image = picture(name);
        int tilted = 0;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) {
                const Colour& c = image.at(x, y);
                // Undoes the packing of -1..1 into 0..1: a colour of (0.5, 0.5, 1) is the normal
                // (0, 0, 1), pointing straight out.
                float nx = c.r * 2 - 1, ny = c.g * 2 - 1, nz = c.b * 2 - 1;
                EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1.0f, 0.02f) << name;
                EXPECT_GT(nz, 0.0f) << name;
                // A z below 0.98 means a tilt of more than about 11 degrees. The count after the
                // loops keeps a map of straight normals from passing.
                tilted += nz < 0.98f;
            }
        EXPECT_GT(tilted, 50) << name;
    }
}

TEST(Textures, ColourGradeKeepsNeutralGreysClose) {
    // A look-up of the identity grade's corners: black stays dark, white stays bright, the warm
    // highlights lean to red over blue.
    const Image& lut = picture("color_map5.png");
    // The size is asserted first because the texel positions below depend on it: 16 tiles of 16 by
    // 16 side by side.
    ASSERT_EQ(lut.width(), 256);
    ASSERT_EQ(lut.height(), 16);
    const Colour& black = lut.at(0, 15);
    // Column 15 * 16 + 15 = 255 is the right edge of the last tile. White sits in the top row and
    // black in the bottom row, so the vertical axis of the table runs upwards.
    const Colour& white = lut.at(15 * 16 + 15, 0);
    EXPECT_LT(black.r + black.g + black.b, 0.3f);
    EXPECT_GT(white.r + white.g + white.b, 2.6f);
    EXPECT_GT(white.r, white.b);
    EXPECT_GT(black.b, black.r);
}

TEST(Placements, HexagonFieldFillsEveryInstance) {
    std::vector<HexFieldRecord> field = hexField();
    ASSERT_GE(field.size(), 16384u);
    for (const HexFieldRecord& r : field) {
        EXPECT_GE(r.phase, 0.0f);
        // Phases cover one full turn with the end left out, as a phase of two pi would repeat 0.
        EXPECT_LT(r.phase, 6.2831854f);
        EXPECT_GE(r.y, 0.0f);
        EXPECT_LE(r.y, 3.0f);
    }
    // Neighbours in a row sit 1.5 apart, so unit hexagons touch without overlapping.
    EXPECT_NEAR(field[1].x - field[0].x, 1.5f, 1e-4f);
}

TEST(Placements, TerrainHexagonsGiveTilesAndSpikesAsTheReaderSortsThem) {
    int tiles = 0, spikes = 0;
    for (const TerrainHexRecord& r : terrainHexagons()) {
        float len = std::sqrt(r.nx * r.nx + r.ny * r.ny + r.nz * r.nz);
        EXPECT_NEAR(len, 1.0f, 1e-4f);
        // The sorting rule: low ground that is close to level takes a tile and everything else a
        // spike. At height 10 a normal with y = 0.9 gives a tile and one with 0.5 a spike; at
        // height 20 both give spikes. The absolute value lets a normal that points down count as
        // level too.
        bool tile = r.y < 15.0f && std::fabs(r.ny / len) > 0.7f;
        (tile ? tiles : spikes)++;
        EXPECT_GE(r.w, 0.0f);
        EXPECT_LE(r.w, 1.0f);
    }
    // Both kinds need a fair number, so a terrain that sorted nearly everything one way would
    // fail.
    EXPECT_GT(tiles, 500);
    EXPECT_GT(spikes, 50);
}

}  // namespace
}  // namespace selvara::bake
