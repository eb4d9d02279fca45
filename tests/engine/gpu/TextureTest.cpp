/*
 * Checks textures, cube maps and framebuffers by the GL calls they issue and, where the contents
 * or the bindings matter, by reading them back from the driver. Uploads and sampler changes act on
 * the bound texture, so the tests bind it first and unbind it afterwards. Expected sizes and
 * targets are written out as numbers, which pins down block rounding, row alignment and face
 * order.
 */
#include "engine/gpu/Texture.h"

#include "engine/gpu/Framebuffer.h"
#include "support/GlTest.h"

using namespace greyfern;
using selvara::test::GlCallRecorder;
using selvara::test::GlRecording;

namespace {

class TextureTest : public selvara::test::GlTest {};

// Finds the first recorded glTexParameteri for a parameter and returns its arguments: target,
// parameter, value. With no such call the result is empty, so at(2) throws where a call is
// required, and a size of 0 shows that none was made.
std::vector<double> parameterCall(GLenum parameter) {
    for (const auto& call : GlCallRecorder::calls())
        if (call.function == "glTexParameteri" && call.arguments[1] == parameter) return call.arguments;
    return {};
}

TEST_F(TextureTest, DepthTextureComparesAndFiltersLinearly) {
    GlRecording recording;
    Ref<Texture2D> depth(new Texture2D);
    depth->create(32, 32, TextureFormat::Depth24);
    EXPECT_EQ(parameterCall(GL_TEXTURE_COMPARE_MODE).at(2), double(GL_COMPARE_REF_TO_TEXTURE));
    EXPECT_EQ(parameterCall(GL_TEXTURE_COMPARE_FUNC).at(2), double(GL_LESS));
    EXPECT_EQ(parameterCall(GL_TEXTURE_MIN_FILTER).at(2), double(GL_LINEAR));
    EXPECT_TRUE(depth->sampler.depthCompare);
    // The format has a single channel, and green is made to read it too.
    EXPECT_EQ(depth->sampler.swizzleGreen, TextureSwizzle::Red);
}

TEST_F(TextureTest, CompressedTextureAllocatesNothingAndUploadsEachLevel) {
    GlRecording recording;
    Ref<Texture2D> texture(new Texture2D);
    texture->create(256, 128, TextureFormat::DXT3);
    // Storage for a compressed texture comes with its data, so create must not allocate any.
    EXPECT_EQ(GlCallRecorder::count("glTexImage2D"), 0);
    EXPECT_EQ(parameterCall(GL_TEXTURE_SWIZZLE_R).size(), 0u);
    std::vector<uint8_t> data(size_t(texture->compressedDataSize(3)));
    // DXT3 takes 16 bytes for a block of 4 by 4 texels. 256 by 128 is 64 * 32 blocks, or 32768
    // bytes, and the next two levels hold a quarter of the level before: 8192 and 2048.
    EXPECT_EQ(data.size(), 32768u + 8192u + 2048u);
    // Drops the calls made by create, so that only the upload is examined.
    GlCallRecorder::clear();
    texture->bind();
    texture->uploadCompressed(3, data.data());
    texture->unbind();
    std::vector<double> sizes;
    for (const auto& call : GlCallRecorder::calls())
        if (call.function == "glCompressedTexImage2D") sizes.push_back(call.arguments[6]);
    // Argument 6 of glCompressedTexImage2D is the byte size of the level, so the levels must go
    // out from largest to smallest.
    EXPECT_EQ(sizes, (std::vector<double>{32768, 8192, 2048}));
}

TEST_F(TextureTest, CompressedLevelSizesCountWholeBlocks) {
    struct Case {
        TextureFormat format;
        int32_t width, height;
        int64_t bytes;
    };
    // Sides are rounded up to whole blocks, of 8 bytes in DXT1 and 16 in DXT3 and DXT5. A width of
    // 5 needs two blocks, so 5 by 4 takes 32 bytes. Even a size of 0 by 0 counts as one block.
    const Case cases[] = {{TextureFormat::DXT1, 2, 2, 8},   {TextureFormat::DXT1, 1, 1, 8},
                          {TextureFormat::DXT5, 5, 4, 32},  {TextureFormat::DXT1, 256, 64, 8 * 64 * 16},
                          {TextureFormat::DXT3, 0, 0, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(compressedLevelSize(c.format, c.width, c.height), c.bytes) << c.width << "x" << c.height;
}

TEST_F(TextureTest, SamplerStateSendsFiltersOnlyWhenTheyChange) {
    Ref<Texture2D> texture(new Texture2D);
    texture->create(4, 4, TextureFormat::RGBA8);
    texture->bind();
    SamplerState state = texture->sampler;
    state.magFilter = TextureFilter::Nearest;
    state.wrapS = TextureWrap::ClampToEdge;
    {
        GlRecording recording;
        texture->applySamplerState(state);
        // Two of these calls are for the filters, though only the magnification filter changed.
        // The other five are sent on every apply, as the second count shows.
        EXPECT_EQ(GlCallRecorder::count("glTexParameteri"), 2 + 4 + 1);
    }
    GlRecording recording;
    texture->applySamplerState(state);
    EXPECT_EQ(GlCallRecorder::count("glTexParameteri"), 4 + 1);
    EXPECT_EQ(parameterCall(GL_TEXTURE_MAG_FILTER).size(), 0u);
    texture->unbind();
}

TEST_F(TextureTest, UploadedPixelsReadBackWithOddRowLengths) {
    // A 3-texel RGB row is 9 bytes: uploads must not assume 4-byte row alignment.
    const uint8_t pixels[2 * 9] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 11, 21, 31, 41, 51, 61, 71, 81, 91};
    Ref<Texture2D> texture(new Texture2D);
    texture->create(3, 2, TextureFormat::RGB8);
    texture->bind();
    texture->upload(pixels);
    // Read back as RGBA, a row is 12 bytes, a multiple of 4, so the default pack alignment adds no
    // padding.
    uint8_t back[2 * 3 * 4] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    texture->unbind();
    // Texel 4 is the middle of the second row. Its green is source byte 9 + 3 + 1 = 13, which is
    // 51. Had rows been taken as padded to 12 bytes, byte 16 would arrive here, which is 81.
    EXPECT_EQ(back[4 * 4 + 1], 51);
    EXPECT_EQ(back[5 * 4 + 2], 91);
}

TEST_F(TextureTest, FramebufferWithOnlyDepthDrawsNothing) {
    Ref<Texture2D> depth(new Texture2D);
    depth->create(16, 16, TextureFormat::Depth24);
    Ref<Framebuffer> framebuffer(new Framebuffer);
    framebuffer->attach(Framebuffer::DepthSlot, depth);
    {
        GlRecording recording;
        ASSERT_TRUE(framebuffer->build());
        // Without a colour attachment the draw buffer has to be set to none, once, while building.
        EXPECT_EQ(GlCallRecorder::count("glDrawBuffer"), 1);
        EXPECT_EQ(GlCallRecorder::calls().size() > 0, true);
    }
    EXPECT_EQ(framebuffer->drawBufferCount, 0);
    // The framebuffer keeps its draw buffer: a bind sets nothing more, and the driver reports none.
    GlRecording recording;
    framebuffer->bind();
    EXPECT_EQ(GlCallRecorder::count("glDrawBuffer"), 0);
    EXPECT_EQ(GlCallRecorder::count("glDrawBuffers"), 0);
    GLint drawn = -1;
    glGetIntegerv(GL_DRAW_BUFFER, &drawn);
    EXPECT_EQ(drawn, GLint(GL_NONE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(TextureTest, FramebufferListsColourSlotsAsDrawBuffersInOrder) {
    Ref<Texture2D> a(new Texture2D), b(new Texture2D);
    a->create(8, 8, TextureFormat::RGBA8);
    b->create(8, 8, TextureFormat::RGBA16F);
    Ref<Framebuffer> framebuffer(new Framebuffer);
    framebuffer->attach(0, a);
    // Slot 1 stays empty. The draw buffer list is packed, so its second entry names attachment 2,
    // and fragment output 1 lands in slot 2.
    framebuffer->attach(2, b);
    ASSERT_TRUE(framebuffer->build());
    ASSERT_EQ(framebuffer->drawBufferCount, 2);
    EXPECT_EQ(framebuffer->drawBuffers[0], GLenum(GL_COLOR_ATTACHMENT0));
    EXPECT_EQ(framebuffer->drawBuffers[1], GLenum(GL_COLOR_ATTACHMENT2));
    // Set at build, held by the framebuffer at every later bind.
    framebuffer->bind();
    GLint first = 0, second = 0;
    glGetIntegerv(GL_DRAW_BUFFER0, &first);
    glGetIntegerv(GL_DRAW_BUFFER1, &second);
    EXPECT_EQ(first, GLint(GL_COLOR_ATTACHMENT0));
    EXPECT_EQ(second, GLint(GL_COLOR_ATTACHMENT2));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(TextureTest, CubeLayerOneIsThePositiveYFace) {
    Ref<TextureCube> cube(new TextureCube);
    cube->create(8, 8, TextureFormat::RGBA8);
    Ref<Framebuffer> framebuffer(new Framebuffer);
    framebuffer->attach(0, cube);
    // A layer picks the cube face to attach, in an order that differs from the stored order: layer
    // 1 is +Y, while stored face 1 is -X.
    framebuffer->slots[0].layer = 1;
    GlRecording recording;
    ASSERT_TRUE(framebuffer->build());
    // Without this flag the test would pass when no attach call was recorded at all.
    bool attached = false;
    for (const auto& call : GlCallRecorder::calls())
        if (call.function == "glFramebufferTexture2D") {
            EXPECT_EQ(call.arguments[2], double(GL_TEXTURE_CUBE_MAP_POSITIVE_Y));
            attached = true;
        }
    EXPECT_TRUE(attached);
    EXPECT_EQ(TextureCube::storedFaceTarget(1), GLenum(GL_TEXTURE_CUBE_MAP_NEGATIVE_X));
}

TEST_F(TextureTest, CubeUploadFillsAbsentFacesWithEmptyLevels) {
    Ref<TextureCube> cube(new TextureCube);
    cube->create(8, 8, TextureFormat::DXT1);
    // Faces +X and -Y present, two levels each: 4 blocks + 1 block of 8 bytes.
    std::vector<uint8_t> data(2 * (32 + 8));
    cube->bind();
    GlRecording recording;
    // Bit n of the mask stands for stored face n, so 0x1 is +X and 0x8 is -Y. The data holds only
    // the faces present, one after the other.
    cube->uploadCompressed(0x1 | 0x8, 2, data.data());
    cube->unbind();
    EXPECT_EQ(GlCallRecorder::count("glCompressedTexImage2D"), 4);
    // Four absent faces with two levels each. They still need a definition, because a cube map
    // with faces missing is incomplete and cannot be sampled properly.
    EXPECT_EQ(GlCallRecorder::count("glTexImage2D"), 8);
    std::vector<double> compressedTargets;
    for (const auto& call : GlCallRecorder::calls())
        if (call.function == "glCompressedTexImage2D") compressedTargets.push_back(call.arguments[0]);
    EXPECT_EQ(compressedTargets,
              (std::vector<double>{GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                                   GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y}));
}

TEST_F(TextureTest, CubeFacesUploadTightRowsToTheFaceOfTheFileOrder) {
    // A 3-texel RGB row is 9 bytes; each face gets its own values.
    Ref<TextureCube> cube(new TextureCube);
    cube->create(3, 3, TextureFormat::RGB8);
    cube->bind();
    std::vector<uint8_t> pixels(27);
    {
        GlRecording recording;
        for (int32_t face = 0; face < 6; ++face) {
            // Face n holds the values 40n to 40n + 26, so no two faces share a value, and the
            // highest, 226, still fits in a byte.
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(face * 40 + i);
            cube->uploadFace(face, pixels.data());
        }
        std::vector<double> targets, alignments;
        for (const auto& call : GlCallRecorder::calls()) {
            if (call.function == "glTexImage2D") targets.push_back(call.arguments[0]);
            if (call.function == "glPixelStorei") alignments.push_back(call.arguments[1]);
        }
        EXPECT_EQ(targets, (std::vector<double>{GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                                GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                                GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}));
        // Byte alignment for each upload, the default again after it.
        EXPECT_EQ(alignments, (std::vector<double>{1, 4, 1, 4, 1, 4, 1, 4, 1, 4, 1, 4}));
    }
    uint8_t back[3 * 3 * 4] = {};
    glGetTexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    cube->unbind();
    // Face 3 (-Y), second row, second texel: byte 9 + 3 of the face's data.
    EXPECT_EQ(back[4 * 4 + 0], uint8_t(3 * 40 + 12));
    // The last texel's blue is the face's final byte, 8 * 3 + 2 = 26, so the value is 146.
    EXPECT_EQ(back[8 * 4 + 2], uint8_t(3 * 40 + 26));
}

}  // namespace
