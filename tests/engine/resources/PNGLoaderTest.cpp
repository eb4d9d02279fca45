/*
 * Writes PNG files from a PngSpec and checks the pixels PNGLoader makes of them. Specs list rows
 * from the top, while decoded images start with the bottom row, so expected bytes appear with the
 * rows swapped. The decode tests cover colour types, interlacing, premultiplied alpha and damaged
 * input without touching a texture. The fixture test then shows how picture shape and the method
 * called decide between 1D, 2D and 3D textures.
 */
#include "engine/resources/PNGLoader.h"

#include <png.h>

#include "engine/resources/MemoryStream.h"
#include "support/GlTest.h"
#include "support/ImageFixtures.h"

using namespace greyfern;
using selvara::test::Bytes;
using selvara::test::PngSpec;
using selvara::test::writePng;

namespace {

// Premultiplying is off unless asked for, so the other tests see the colour values as stored.
bool decode(const Bytes& file, DecodedImage& image, bool premultiply = false) {
    MemoryStream stream(file.data(), file.size());
    return PNGLoader::decode(stream, premultiply, image);
}

// Two rows, two texels each; the first row of the file holds the "top" values.
PngSpec twoByTwo(int colorType, int bitDepth, Bytes rows) {
    PngSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.colorType = colorType;
    spec.bitDepth = bitDepth;
    spec.rows = std::move(rows);
    return spec;
}

TEST(PNGLoaderTest, EveryColourTypeAndDepthDecodesToEightBitRowsBottomUp) {
    struct Case {
        const char* what;
        PngSpec spec;
        TextureFormat format;
        int channels;
        Bytes pixels;  // bottom row first
    };
    PngSpec palette = twoByTwo(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 0});
    palette.palette = {10, 20, 30, 40, 50, 60};
    // Two 4-bit indexes share a byte with the left texel in the high half, so 0x01 is entries 0
    // and 1. The picture equals the 8-bit palette one above.
    PngSpec palette4 = twoByTwo(PNG_COLOR_TYPE_PALETTE, 4, {0x01, 0x10});
    palette4.palette = {10, 20, 30, 40, 50, 60};
    PngSpec paletteAlpha = palette;
    // One alpha value for each palette entry: entry 0 is opaque and entry 1 fully transparent.
    paletteAlpha.transparency = {255, 0};
    PngSpec greyKey = twoByTwo(PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4});
    // Texels equal to 3 become transparent and all others opaque, which turns one channel into
    // two.
    greyKey.transparentColor = {3};
    // Samples of 16 bits keep their high byte without rounding: 1, 0xFF gives 1, not 2. Samples
    // below 8 bits are stretched to the full range, so a set bit or a 4-bit 0xF becomes 255. The
    // leftmost texel sits in the highest bits: 0x80 is 255, 0.
    const Case cases[] = {
        {"grey 8", twoByTwo(PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4}), TextureFormat::R8, 1, {3, 4, 1, 2}},
        {"grey 16", twoByTwo(PNG_COLOR_TYPE_GRAY, 16, {1, 0xFF, 2, 0, 3, 0, 4, 0}), TextureFormat::R8, 1, {3, 4, 1, 2}},
        {"grey 1", twoByTwo(PNG_COLOR_TYPE_GRAY, 1, {0x80, 0x40}), TextureFormat::R8, 1, {0, 255, 255, 0}},
        {"grey 4", twoByTwo(PNG_COLOR_TYPE_GRAY, 4, {0xF0, 0x0F}), TextureFormat::R8, 1, {0, 255, 255, 0}},
        {"grey alpha 8", twoByTwo(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}), TextureFormat::RG8, 2,
         {5, 6, 7, 8, 1, 2, 3, 4}},
        {"rgb 8", twoByTwo(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), TextureFormat::RGB8, 3,
         {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
        {"rgba 16",
         twoByTwo(PNG_COLOR_TYPE_RGB_ALPHA, 16,
                  {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 16, 0}),
         TextureFormat::RGBA8, 4, {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"palette 8", palette, TextureFormat::RGB8, 3, {40, 50, 60, 10, 20, 30, 10, 20, 30, 40, 50, 60}},
        {"palette 4", palette4, TextureFormat::RGB8, 3, {40, 50, 60, 10, 20, 30, 10, 20, 30, 40, 50, 60}},
        // A transparency chunk adds an alpha channel, and the format says so.
        {"palette with alpha", paletteAlpha, TextureFormat::RGBA8, 4,
         {40, 50, 60, 0, 10, 20, 30, 255, 10, 20, 30, 255, 40, 50, 60, 0}},
        {"grey colour key", greyKey, TextureFormat::RG8, 2, {3, 0, 4, 255, 1, 255, 2, 255}},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        ASSERT_TRUE(decode(writePng(c.spec), image)) << c.what;
        EXPECT_EQ(image.format, c.format) << c.what;
        EXPECT_EQ(image.channels, c.channels) << c.what;
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        // Rows are packed without padding: two RGB texels take 6 bytes, not 8.
        EXPECT_EQ(image.rowBytes, 2 * c.channels);
        EXPECT_EQ(image.pixels, c.pixels) << c.what;
    }
}

TEST(PNGLoaderTest, InterlacedPicturesDecodeLikePlainOnes) {
    PngSpec spec;
    // Interlacing works on 8x8 tiles. Nine columns spill into a second tile and seven rows leave
    // the first one short, so passes of uneven size are covered.
    spec.width = 9;
    spec.height = 7;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    for (int i = 0; i < 9 * 7 * 3; ++i) spec.rows.push_back(uint8_t(i * 5));
    DecodedImage plain, interlaced;
    ASSERT_TRUE(decode(writePng(spec), plain));
    spec.interlaced = true;
    ASSERT_TRUE(decode(writePng(spec), interlaced));
    EXPECT_EQ(plain.pixels, interlaced.pixels);
}

TEST(PNGLoaderTest, PremultipliesColourByAlpha) {
    DecodedImage rgba, greyAlpha;
    PngSpec spec = twoByTwo(PNG_COLOR_TYPE_RGB_ALPHA, 8, {200, 100, 50, 128, 9, 9, 9, 255, 1, 1, 1, 0, 7, 7, 7, 7});
    ASSERT_TRUE(decode(writePng(spec), rgba, true));
    // The top row starts at byte 8, after the bottom row. Expected values follow colour * alpha /
    // 256, rounded down: 200 * 128 / 256 = 100, and 9 * 255 / 256 = 8, so even an opaque colour
    // drops by one. Alpha itself stays as it was.
    EXPECT_EQ(Bytes(rgba.pixels.begin() + 8, rgba.pixels.end()), (Bytes{100, 50, 25, 128, 8, 8, 8, 255}));
    EXPECT_EQ(Bytes(rgba.pixels.begin(), rgba.pixels.begin() + 8), (Bytes{0, 0, 0, 0, 0, 0, 0, 7}));
    ASSERT_TRUE(decode(writePng(twoByTwo(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 128, 0, 0, 0, 0, 0, 0})), greyAlpha, true));
    // The bottom row fills bytes 0 to 3, so the texel with grey 200 and alpha 128 is at bytes 4
    // and 5.
    EXPECT_EQ(greyAlpha.pixels[4], 100);
    EXPECT_EQ(greyAlpha.pixels[5], 128);
}

TEST(PNGLoaderTest, TruncatedAndCorruptFilesFailCleanly) {
    PngSpec spec;
    spec.width = 16;
    spec.height = 16;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int i = 0; i < 16 * 16 * 4; ++i) spec.rows.push_back(uint8_t(i * 31));
    const Bytes file = writePng(spec);
    DecodedImage image;
    // The end chunk (12 bytes) is never needed; everything before it is.
    for (size_t length = 0; length + 12 < file.size(); ++length)
        EXPECT_FALSE(decode(Bytes(file.begin(), file.begin() + long(length)), image)) << length;
    // With just the end chunk gone the picture still decodes, so the failures above come from
    // missing data and not from the missing end.
    EXPECT_TRUE(decode(Bytes(file.begin(), file.end() - 12), image));
    for (size_t i = 0; i < file.size(); ++i) {
        Bytes corrupt = file;
        corrupt[i] ^= 0x5A;
        decode(corrupt, image);  // must not over-read or trip a sanitizer; the outcome may be either
    }
    // The header claims 60000 by 60000 texels, 3.6 billion, that the data does not back up. The
    // refusal must also leave no pixels behind.
    EXPECT_FALSE(decode(selvara::test::pngWithLyingHeader(60000, 60000), image));
    EXPECT_TRUE(image.pixels.empty());
}

class PNGTextureTest : public selvara::test::GlTest {};

TEST_F(PNGTextureTest, OneRowBecomesA1DTextureAndTallPicturesVolumes) {
    PNGLoader loader;
    PngSpec row;
    row.width = 5;
    row.colorType = PNG_COLOR_TYPE_RGB;
    // 15 bytes are a single row of five RGB texels; the height is left at its default.
    row.rows.assign(15, 7);
    const Bytes rowFile = writePng(row);
    Ref<Texture> line = loader.loadFromMemory(rowFile.data(), rowFile.size());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->kind, TextureKind::Texture1D);

    PngSpec tall;
    tall.width = 16;
    tall.height = 256;
    tall.colorType = PNG_COLOR_TYPE_GRAY;
    // The top row holds 255 and the bottom row 0. Once flipped, each row's value equals its
    // distance from the bottom, which makes slice order easy to check.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 16; ++x) tall.rows.push_back(uint8_t(255 - y));
    const std::string path = selvara::test::makeTemporaryDirectory() + "tall.png";
    selvara::test::writeFile(path, writePng(tall));
    // Splitting 256 rows into 16 slices gives 16 rows each, so slice 0 holds values 0 to 15 and
    // slice 15 holds 240 to 255.
    Ref<Texture3D> volume = loader.loadVolume(path, 16);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->width, 16);
    EXPECT_EQ(volume->height, 16);
    EXPECT_EQ(volume->depth, 16);
    // Slice 0 is the bottom of the picture.
    std::vector<uint8_t> texels(16 * 16 * 16);
    volume->bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    // Pack alignment belongs to the context, not the texture, so GL's default of 4 is put back for
    // later reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    volume->unbind();
    EXPECT_EQ(texels[0], 0);
    EXPECT_EQ(texels.back(), 255);

    // The same tall file through plain load stays a 2D texture; the split into slices happens when
    // loadVolume is asked for it.
    Ref<Texture> flat = loader.load(path);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->kind, TextureKind::Texture2D);
    EXPECT_FALSE(loader.load(path + ".missing"));
}

}  // namespace
