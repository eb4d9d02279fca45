// Palette sheets: a picture with few colours keeps them exactly, a rich one keeps within the colour
// count with every pixel near its own colour, and the palette PNG decodes to the same pixels.
#include "PaletteQuantiser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PngFrameWriter.h"
#include "engine/resources/PNGLoader.h"
#include "support/ImageFixtures.h"

namespace selvara {
namespace {

std::vector<uint8_t> colourOf(const PalettePicture& picture, size_t pixel) {
    const size_t entry = picture.indices[pixel] * size_t(3);
    return {picture.palette[entry], picture.palette[entry + 1], picture.palette[entry + 2]};
}

TEST(PaletteQuantiser, KeepsAFewColoursExactly) {
    const std::vector<std::vector<uint8_t>> colours = {{0, 0, 0}, {250, 10, 10}, {12, 200, 90}};
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 300; ++i) rgb.insert(rgb.end(), colours[(i * 7) % 3].begin(), colours[(i * 7) % 3].end());
    const PalettePicture picture = PaletteQuantiser::quantise(rgb, 8);
    EXPECT_EQ(picture.colourCount(), 3);
    ASSERT_EQ(picture.indices.size(), 300u);
    for (size_t i = 0; i < 300; ++i) EXPECT_EQ(colourOf(picture, i), colours[(i * 7) % 3]) << i;
}

TEST(PaletteQuantiser, ARichPictureKeepsWithinTheCountAndNearItsColours) {
    // A smooth field of every hue, as a dark render's gradients are.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) rgb.insert(rgb.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2)});
    for (int32_t colours : {2, 16, 256}) {
        const PalettePicture picture = PaletteQuantiser::quantise(rgb, colours);
        EXPECT_LE(picture.colourCount(), colours);
        EXPECT_GE(picture.colourCount(), colours / 2);
        double error = 0.0;
        for (size_t i = 0; i < picture.indices.size(); ++i) {
            const std::vector<uint8_t> got = colourOf(picture, i);
            for (size_t c = 0; c < 3; ++c) error += std::abs(int(got[c]) - int(rgb[i * 3 + c]));
        }
        const double meanError = error / rgb.size();
        // Median cut on this field: ~60 levels off with 2 colours, a few with 256.
        EXPECT_LT(meanError, colours == 2 ? 80.0 : colours == 16 ? 20.0 : 6.0) << colours << " colours";
    }
}

TEST(PaletteQuantiser, PalettePngDecodesToThePalettePixels) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 40 * 30; ++i) rgb.insert(rgb.end(), {uint8_t(i % 200), uint8_t(i / 40 * 8), 77});
    const PalettePicture picture = PaletteQuantiser::quantise(rgb, 32);
    const std::string path = test::makeTemporaryDirectory() + "/sheet.png";
    ASSERT_EQ(PngFrameWriter::writeFile(path, picture, 40, 30), "");

    std::ifstream in(path, std::ios::binary);
    greyfern::DecodedImage image;
    ASSERT_TRUE(greyfern::PNGLoader::decode(in, false, image));
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 30);
    ASSERT_EQ(image.channels, 3);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // Rows arrive bottom-up.
            const uint8_t* p = image.pixels.data() + static_cast<size_t>(29 - y) * image.rowBytes + x * 3;
            ASSERT_EQ(std::vector<uint8_t>(p, p + 3), colourOf(picture, size_t(y) * 40 + x)) << x << "," << y;
        }
    // A picture whose indices do not fit its palette is refused.
    PalettePicture broken = picture;
    broken.indices[5] = 200;
    EXPECT_NE(PngFrameWriter::writeFile(path, broken, 40, 30), "");
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace
}  // namespace selvara
