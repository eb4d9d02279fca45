/*
 * Builds small DDS files with writeDds and checks how they are parsed and loaded. Most tests go
 * through parse, which wraps the bytes in a MemoryStream, and compare the resulting DdsImage:
 * format, level count, face mask and data size. The last test writes files to a temporary
 * directory and loads them as textures, so it uses the OpenGL fixture.
 */
#include "engine/resources/DDSLoader.h"

#include "engine/resources/MemoryStream.h"
#include "support/GlTest.h"
#include "support/ImageFixtures.h"

using namespace greyfern;
using selvara::test::Bytes;
using selvara::test::writeDds;

namespace {

bool parse(const Bytes& file, DdsImage& image) {
    MemoryStream stream(file.data(), file.size());
    return DDSLoader::parse(stream, image);
}

// The cube map flag in the header's caps2 field. The six face bits follow from bit 10 up, hence
// the shifts by 10 below.
constexpr uint32_t Cube = 0x200;

TEST(DDSLoaderTest, MipChainsAreReadAsLargeAsTheirLevels) {
    struct Case {
        const char* fourCC;
        uint32_t width, height, mips;
        TextureFormat format;
        uint64_t bytes;
    };
    // Sizes are counted in blocks of 8 bytes for DXT1 and 16 for DXT3 and DXT5. A mip count of 0
    // reads as one level, and a 0x0 picture as one block.
    const Case cases[] = {
        // 256x64 down to 1x1: 1024 + 256 + 64 + 16 + 4 + 2 + 1 + 1 + 1 blocks.
        {"DXT1", 256, 64, 9, TextureFormat::DXT1, 1369 * 8},
        {"DXT3", 16, 16, 5, TextureFormat::DXT3, (16 + 4 + 1 + 1 + 1) * 16},
        {"DXT5", 8, 4, 0, TextureFormat::DXT5, 2 * 16},
        {"DXT5", 0, 0, 1, TextureFormat::DXT5, 16},
    };
    for (const Case& c : cases) {
        DdsImage image;
        ASSERT_TRUE(parse(writeDds(c.fourCC, c.width, c.height, c.mips, 0, c.bytes), image)) << c.fourCC;
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.data.size(), c.bytes);
        EXPECT_EQ(image.levelCount, c.mips < 2 ? 1 : int32_t(c.mips));
        EXPECT_EQ(image.faceMask, 0);
        EXPECT_EQ(image.width, c.width ? int32_t(c.width) : 1);
    }
}

TEST(DDSLoaderTest, CubeMapsCarryTheirFaceMask) {
    DdsImage image;
    // Faces +X, -X and +Z (bits 0, 1, 4), two levels of 8x8 DXT1: 4 + 1 blocks each.
    const uint32_t caps2 = Cube | ((0x1u | 0x2u | 0x10u) << 10);
    ASSERT_TRUE(parse(writeDds("DXT1", 8, 8, 2, caps2, 3 * 5 * 8), image));
    // The mask comes back shifted down by 10: 0x1 | 0x2 | 0x10 is 0x13. Three faces of 5 blocks at
    // 8 bytes make the 120 bytes.
    EXPECT_EQ(image.faceMask, 0x13);
    EXPECT_EQ(image.data.size(), 120u);
    // Face bits without the cube flag are ignored.
    ASSERT_TRUE(parse(writeDds("DXT1", 8, 8, 2, 0x3F << 10, 5 * 8), image));
    EXPECT_EQ(image.faceMask, 0);
}

TEST(DDSLoaderTest, BadHeadersAndShortDataAreRefused) {
    DdsImage image;
    EXPECT_FALSE(parse(writeDds("DXT2", 4, 4, 1, 0, 16), image));
    EXPECT_FALSE(parse(writeDds("DXT1", 4, 4, 1, 0, 8, 0, 123), image));
    Bytes wrongMagic = writeDds("DXT1", 4, 4, 1, 0, 8);
    // The magic is "DDS " with a trailing space, so the fourth byte has to match as well.
    wrongMagic[3] = 'X';
    EXPECT_FALSE(parse(wrongMagic, image));
    // A stated top-level size smaller than the picture would make the upload read past the data.
    EXPECT_FALSE(parse(writeDds("DXT1", 64, 64, 1, 0, 8, 8), image));
    // A size no file of this length can hold: refused without allocating it.
    EXPECT_FALSE(parse(writeDds("DXT5", 65536, 65536, 1, Cube | (0x3F << 10), 64), image));
    // 70000x4 in DXT5 needs 17500 blocks, or 280000 bytes, and the file holds 64. The mip count on
    // the next line would turn into -1 as an int32_t.
    EXPECT_FALSE(parse(writeDds("DXT5", 70000, 4, 1, 0, 64), image));
    EXPECT_FALSE(parse(writeDds("DXT1", 4, 4, 0xFFFFFFFF, 0, 64), image));

    const Bytes file = writeDds("DXT1", 16, 16, 3, 0, (16 + 4 + 1) * 8);
    // Tries each cut from an empty file to one byte short, so it falls inside the magic, the
    // header and all three levels. The full file passing afterwards shows that the cut alone
    // caused the refusals.
    for (size_t length = 0; length < file.size(); ++length)
        EXPECT_FALSE(parse(Bytes(file.begin(), file.begin() + long(length)), image)) << length;
    EXPECT_TRUE(parse(file, image));
}

class DDSTextureTest : public selvara::test::GlTest {};

TEST_F(DDSTextureTest, LoadsPlainAndCubeTextures) {
    const std::string directory = selvara::test::makeTemporaryDirectory();
    selvara::test::writeFile(directory + "plain.dds", writeDds("DXT5", 32, 16, 6, 0, (32 + 8 + 2 + 1 + 1 + 1) * 16));
    // Six faces, each with levels of 4 + 1 + 1 + 1 = 7 blocks of 8 bytes.
    selvara::test::writeFile(directory + "sky.DDS", writeDds("DXT1", 8, 8, 4, Cube | (0x3F << 10), 6 * 7 * 8));
    DDSLoader loader;
    Ref<Texture> plain = loader.load(directory + "plain.dds");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->kind, TextureKind::Texture2D);
    EXPECT_EQ(plain->format, TextureFormat::DXT5);
    Ref<Texture> sky = loader.load(directory + "sky.DDS");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->kind, TextureKind::Cube);
    // No GL error means the driver accepted the level sizes for both textures.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FALSE(loader.load(directory + "absent.dds"));
    DecodedImage pixels;
    // The same file loads as a texture, but loadPixels refuses it.
    EXPECT_FALSE(loader.loadPixels(directory + "plain.dds", pixels));
}

}  // namespace
