#pragma once
// A GL 3.3 core context for the post-processing tests, with the render targets and framebuffers of
// the shared tables at W x H and the post programs registered under their shared names, small stand-ins for the
// noise texture and an identity colour look-up table, and helpers that fill inputs, read results
// back and save them as PNG for a person to look at (under "post_frames/" of the working directory).
// Uses the process's test context, with its window enlarged to W x H while the suite runs; the
// registries are emptied before and after the suite.
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/Framebuffer.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/Texture.h"
#include "engine/resources/Registry.h"
#include "demo/SharedResources.h"
#include "support/GlTestContext.h"

namespace selvara::test {

using namespace greyfern;

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

using Image = std::vector<Rgba>;

inline float luminance(const Rgba& p) { return (0.299f * p.r + 0.587f * p.g + 0.114f * p.b) / 255.0f; }

// Buffers of test geometry, filled once: vertices with the given layout, 16-bit indices.
struct VertexAttribute {
    AttributeSemantic semantic;
    int32_t offset;
    int32_t count;
};
inline Ref<VertexBuffer> staticVertices(const void* data, size_t bytes, int32_t stride,
                                        std::initializer_list<VertexAttribute> attributes) {
    Ref<VertexBuffer> buffer(new VertexBuffer);
    buffer->stride = stride;
    for (const VertexAttribute& a : attributes) buffer->addAttribute(a.semantic, a.offset, a.count);
    buffer->create();
    buffer->bind();
    buffer->setData(bytes, data, BufferUsage::StaticDraw);
    buffer->unbind();
    return buffer;
}
inline Ref<IndexBuffer> staticIndices(const uint16_t* indices, size_t count) {
    Ref<IndexBuffer> buffer(new IndexBuffer);
    buffer->indexSize = 2;
    buffer->create();
    buffer->bind();
    buffer->setData(count * 2, indices, BufferUsage::StaticDraw);
    buffer->unbind();
    return buffer;
}

// A 4 x 4 opaque texture of one colour, for the samplers of test geometry.
inline Ref<Texture2D> flatTexture(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); i += 4) texels[i] = r, texels[i + 1] = g, texels[i + 2] = b, texels[i + 3] = 255;
    Ref<Texture2D> texture(new Texture2D);
    texture->create(4, 4, TextureFormat::RGBA8);
    texture->bind();
    texture->upload(texels.data());
    texture->unbind();
    return texture;
}

class PostFixture : public ::testing::Test {
public:
    static constexpr int32_t W = 256;
    static constexpr int32_t H = 160;

    static const char* const postPrograms[];
    static const int32_t postProgramCount;

    static void SetUpTestSuite() {
        GlTestContext::instance().makeCurrent();
        // The composite draws into the window's back buffer: give it the size of the render targets.
        resizeWindow(W, H);
        clearRegistries();
        createTargets();
        ASSERT_TRUE(loadPostPrograms());
        createStandInTextures();
        std::filesystem::create_directories("post_frames");
    }

    static void TearDownTestSuite() {
        clearRegistries();
        resizeWindow(GlTestContext::instance().width(), GlTestContext::instance().height());
    }

    // The driver picks up a new window size for the back buffer at the next swap.
    static void resizeWindow(int32_t width, int32_t height) {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_SetWindowSize(window, width, height);
        SDL_GL_SwapWindow(window);
    }

    static void clearRegistries() {
        TextureRegistry::clear();
        FramebufferRegistry::clear();
        ProgramRegistry::clear();
    }

    void SetUp() override {
        restoreFreshState();
        device = Ref<Device>(new Device());
        startFrame();
        clearBackBuffer();
    }

    // A new Device takes the driver's state to be a fresh context's; other suites of this process may
    // have left theirs behind (a deferred frame ends with additive blending on).
    static void restoreFreshState() {
        glDisable(GL_BLEND);
        for (GLuint i = 0; i < 4; ++i) glDisablei(GL_BLEND, i);
        glBlendEquation(GL_FUNC_ADD);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // What the show does before the composite: the device reset of every frame, then the state the
    // light passes leave behind (no depth test, no culling).
    void startFrame() {
        device->resetState();
        DepthStencilState noDepth;
        noDepth.depthWrite = false;
        device->applyDepthStencilState(noDepth);
        RasterizerState noCull;
        noCull.cullEnabled = false;
        device->applyRasterizerState(noCull);
    }

    void TearDown() override {
        device->resetState();
        device->bindDefaultFramebuffer(W, H);
        device.reset();
    }

    static Ref<Texture2D> texture(const char* name) { return refCast<Texture2D>(TextureRegistry::get(name)); }

    // Rows bottom-up, as GL holds them.
    static void uploadColour(const char* name, const Image& pixels) {
        Ref<Texture2D> t = texture(name);
        ASSERT_TRUE(t);
        ASSERT_EQ(pixels.size(), size_t(t->width * t->height));
        t->bind();
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        t->unbind();
    }

    // Window depths 0..1 into the shared depth-stencil texture.
    static void uploadDepth(const std::vector<float>& depths) {
        Ref<Texture2D> t = texture("backbuffer_depth");
        ASSERT_EQ(depths.size(), size_t(t->width * t->height));
        std::vector<uint32_t> packed(depths.size());
        for (size_t i = 0; i < depths.size(); ++i) {
            packed[i] = uint32_t(std::clamp(depths[i], 0.0f, 1.0f) * 16777215.0f + 0.5f) << 8;
        }
        t->bind();
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                        packed.data());
        t->unbind();
    }

    // The window depth of a view distance z for the camera range near..far.
    static float windowDepth(float z, float nearDistance, float farDistance) {
        return (farDistance - nearDistance * farDistance / z) / (farDistance - nearDistance);
    }

    static Image readTexture(const char* name) {
        Ref<Texture2D> t = texture(name);
        Image pixels(size_t(t->width * t->height));
        t->bind();
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        t->unbind();
        return pixels;
    }

    static Image readBackBuffer() {
        Image pixels(size_t(W * H));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Fills a colour target with one value, so a test can tell whether an engine wrote it.
    static void fillColour(const char* name, Rgba value) {
        Ref<Texture2D> t = texture(name);
        uploadColour(name, Image(size_t(t->width * t->height), value));
    }

    void clearBackBuffer() {
        device->bindDefaultFramebuffer(W, H);
        glViewport(0, 0, W, H);
        glScissor(0, 0, W, H);
        static const float black[4] = {0, 0, 0, 0};
        glClearBufferfv(GL_COLOR, 0, black);
    }

    static void savePng(const std::string& name, const Image& pixels, int32_t width, int32_t height) {
        std::string path = "post_frames/" + name + ".png";
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = height - 1; y >= 0; --y) {
            png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[size_t(y * width)]));
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }

    static Rgba at(const Image& pixels, int32_t width, int32_t x, int32_t y) { return pixels[size_t(y * width + x)]; }

    Ref<Device> device;

private:
    static void createTargets() {
        RenderTargetSizes sizes{W, H, W, H};
        ASSERT_TRUE(createRenderTextures(sizes));
        ASSERT_TRUE(createFramebuffers(sizes));
    }

    static bool loadPostPrograms() {
        for (int32_t i = 0; i < postProgramCount; ++i) {
            Ref<Program> program = buildProgram("data/shaders/", postPrograms[i], false);
            if (!program) {
                ADD_FAILURE() << "program " << postPrograms[i] << " does not build";
                return false;
            }
            ProgramRegistry::add(postPrograms[i], program);
        }
        return true;
    }

    // With mipmaps the image gets its whole chain of levels and trilinear filtering, as the show's
    // PNG textures do.
    static void addImage(const char* name, int32_t width, int32_t height, const Image& pixels, TextureWrap wrap,
                         bool mipmaps = false) {
        Ref<Texture2D> t(new Texture2D());
        t->create(width, height, TextureFormat::RGBA8);
        SamplerState sampling = t->sampler;
        sampling.magFilter = TextureFilter::Linear;
        sampling.minFilter = mipmaps ? TextureFilter::LinearMipmapLinear : TextureFilter::Linear;
        sampling.wrapS = wrap;
        sampling.wrapT = wrap;
        t->bind();
        t->applySamplerState(sampling);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        t->unbind();
        if (mipmaps) t->generateMipmaps();
        TextureRegistry::add(name, t);
    }

    static void createStandInTextures() {
        Image noise(256 * 256);
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return uint8_t(state >> 24);
        };
        for (Rgba& p : noise) p = {next(), next(), next(), 255};
        addImage("noise.png", 256, 256, noise, TextureWrap::Repeat, true);
        Image identity(256 * 16);
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 256; ++x) {
                identity[size_t(y * 256 + x)] = {uint8_t((x % 16) * 17), uint8_t(y * 17), uint8_t((x / 16) * 17), 255};
            }
        }
        addImage("identity_lut", 256, 16, identity, TextureWrap::ClampToEdge);
        Image inverted = identity;
        for (Rgba& p : inverted) p = {uint8_t(255 - p.r), uint8_t(255 - p.g), uint8_t(255 - p.b), 255};
        addImage("inverting_lut", 256, 16, inverted, TextureWrap::ClampToEdge);
    }
};

inline const char* const PostFixture::postPrograms[] = {
    "post/blur",          "post/motion_blur",  "post/radial_blur",         "post/glow",
    "post/lightstreaks",  "post/ssao",         "post/edge_depth",          "post/edge_normals",
    "post/mlaa",          "post/blit",         "post/blit_ssao",           "post/blit_glow",
    "post/blit_glow_ssao", "post/blit_dof",    "post/blit_dof_ssao",       "post/blit_dof_glow",
    "post/blit_dof_glow_ssao",
};
inline const int32_t PostFixture::postProgramCount = int32_t(std::size(PostFixture::postPrograms));

}  // namespace selvara::test
