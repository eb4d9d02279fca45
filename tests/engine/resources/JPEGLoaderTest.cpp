/*
 * Encodes small pictures with writeJpeg and checks what comes back from JPEGLoader. The tests
 * built on decode need no texture: they look at the DecodedImage for size, format and row order,
 * then feed it cut, corrupted and lying files, where a refusal must leave the pixels empty. The
 * fixture test at the end goes through a file on disk to a texture.
 */
#include "engine/resources/JPEGLoader.h"

#include "engine/resources/MemoryStream.h"
#include "support/GlTest.h"
#include "support/ImageFixtures.h"

using namespace greyfern;
using selvara::test::Bytes;
using selvara::test::writeJpeg;

namespace {

bool decode(const Bytes& file, DecodedImage& image) {
    MemoryStream stream(file.data(), file.size());
    return JPEGLoader::decode(stream, image);
}

// Top half red, bottom half blue.
Bytes redOverBlue(int width, int height) {
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Flat halves make the row order easy to see and survive lossy compression well.
            const bool top = y < height / 2;
            pixels.insert(pixels.end(), {uint8_t(top ? 250 : 0), 0, uint8_t(top ? 0 : 250)});
        }
    return pixels;
}

TEST(JPEGLoaderTest, ColourAndGreyPicturesDecodeBottomUp) {
    DecodedImage image;
    ASSERT_TRUE(decode(writeJpeg(16, 16, 3, redOverBlue(16, 16)), image));
    EXPECT_EQ(image.format, TextureFormat::RGB8);
    EXPECT_EQ(image.channels, 3);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 16);
    ASSERT_EQ(image.pixels.size(), 16u * 16u * 3u);
    // Row 0 is the bottom row: blue.
    EXPECT_GT(image.pixels[2], 200);
    // JPEG is lossy, so colours are checked against loose bounds: the source values are 0 and 250,
    // not what decoding must return exactly.
    EXPECT_LT(image.pixels[0], 50);
    // Three bytes from the end is the red value of the last texel, which belongs to the top row of
    // the picture.
    EXPECT_GT(image.pixels.end()[-3], 200);

    Bytes grey(24 * 8);
    // The first 96 of the 192 bytes are the upper four rows. They are dark, so the bright 220 must
    // come first after decoding.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i < grey.size() / 2 ? 30 : 220);
    ASSERT_TRUE(decode(writeJpeg(24, 8, 1, grey), image));
    EXPECT_EQ(image.format, TextureFormat::R8);
    EXPECT_EQ(image.channels, 1);
    EXPECT_NEAR(image.pixels[0], 220, 8);
    EXPECT_NEAR(image.pixels.back(), 30, 8);
}

TEST(JPEGLoaderTest, MissingEndMarkerStillDecodes) {
    const Bytes full = writeJpeg(16, 16, 3, redOverBlue(16, 16));
    // Makes sure the file ends in the end-of-image marker FF D9, so that cutting two bytes below
    // removes the marker and no picture data.
    ASSERT_EQ(full.end()[-2], 0xFF);
    ASSERT_EQ(full.end()[-1], 0xD9);
    DecodedImage whole, cut;
    ASSERT_TRUE(decode(full, whole));
    ASSERT_TRUE(decode(Bytes(full.begin(), full.end() - 2), cut));
    EXPECT_EQ(whole.pixels, cut.pixels);
}

TEST(JPEGLoaderTest, APictureCutInsideItsDataIsRefused) {
    for (bool progressive : {false, true}) {
        // Cutting 16 bytes takes the two-byte end marker and 14 bytes before it, so unlike the
        // test above, picture data is lost.
        const Bytes file = writeJpeg(64, 48, 3, redOverBlue(64, 48), 90, progressive);
        DecodedImage image;
        EXPECT_FALSE(decode(Bytes(file.begin(), file.end() - 16), image)) << progressive;
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(JPEGLoaderTest, TruncatedAndCorruptFilesNeverOverRead) {
    for (bool progressive : {false, true}) {
        const Bytes file = writeJpeg(32, 24, 3, redOverBlue(32, 24), 90, progressive);
        DecodedImage image;
        // Twenty bytes cannot reach the picture data, because the tables a decoder needs come
        // first and are longer than that.
        EXPECT_FALSE(decode(Bytes(file.begin(), file.begin() + 20), image));
        EXPECT_TRUE(image.pixels.empty());
        // Cut inside the picture data the decoder finishes what it has; either way nothing over-reads.
        for (size_t length = 0; length < file.size(); ++length) {
            const bool decoded = decode(Bytes(file.begin(), file.begin() + long(length)), image);
            // A decode that reports success must deliver the full size, 32 * 24 * 3 = 2304 bytes,
            // wherever the file was cut.
            if (decoded) EXPECT_EQ(image.pixels.size(), 32u * 24u * 3u) << length;
        }
        for (size_t i = 0; i < file.size(); i += 3) {
            Bytes corrupt = file;
            // XOR with a nonzero value changes the byte for certain. The result is ignored, since
            // a damaged file may still decode.
            corrupt[i] ^= 0xA5;
            decode(corrupt, image);
        }
    }
}

TEST(JPEGLoaderTest, SizeBeyondWhatTheDataCanHoldIsRefused) {
    Bytes file = writeJpeg(16, 16, 3, redOverBlue(16, 16));
    // Rewrite the frame header's height and width (SOF0: FF C0, length, precision, height, width).
    for (size_t i = 0; i + 8 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            // Counting from the marker at i, the length takes 2 bytes and the precision 1, so
            // height starts at i + 5 and width at i + 7. Both become 0xFFF0 = 65520, which would
            // need about 12.9 GB of RGB pixels.
            file[i + 5] = 0xFF;
            file[i + 6] = 0xF0;
            file[i + 7] = 0xFF;
            file[i + 8] = 0xF0;
            break;
        }
    DecodedImage image;
    EXPECT_FALSE(decode(file, image));
    EXPECT_TRUE(image.pixels.empty());
}

class JPEGTextureTest : public selvara::test::GlTest {};

TEST_F(JPEGTextureTest, LoadMakesA2DTextureAndMemoryIsNotSupported) {
    const Bytes file = writeJpeg(8, 8, 3, redOverBlue(8, 8));
    const std::string path = selvara::test::makeTemporaryDirectory() + "red.jpg";
    selvara::test::writeFile(path, file);
    JPEGLoader loader;
    Ref<Texture> texture = loader.load(path);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->kind, TextureKind::Texture2D);
    EXPECT_EQ(texture->format, TextureFormat::RGB8);
    // These bytes are a valid picture, as the load from disk has just shown; loading from memory
    // still gives no texture.
    EXPECT_FALSE(loader.loadFromMemory(file.data(), file.size()));
    EXPECT_FALSE(loader.load(path + ".missing"));
}

}  // namespace
