// The Intro loaded from the baked content with every shared resource, rendered through the show's
// own per-frame path (the part's render: deferred scene, sprites after the lights, composite) into a
// 640 x 400 window, at the beats a person should look at. Frames go to intro_frames/ as PNG. The
// checks: the part loads, its sprite pass switches at beat 32 (256 splats before, 2047 of the 2048
// cloud particles as lights from then on), the clear alpha follows, a beat renders the same twice,
// and every looked-at frame is a lit picture that differs from the one before it.
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/SharedResources.h"
#include "demo/parts/Intro.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/GL.h"
#include "engine/resources/RAWMeshLoader.h"
#include "engine/resources/Registry.h"
#include "render/GradientNoise.h"
#include "support/GlTestContext.h"

using namespace greyfern;
using namespace selvara;

namespace {

// The window, the render targets, the read-back and the PNG all take their size from these two.
// They have to stay in step: frame() reads exactly this rectangle and savePng() indexes by it, 640
// x 400 x 4 = 1,024,000 bytes.
constexpr int32_t Width = 640;
constexpr int32_t Height = 400;

// Works on the window of the context that is current, so makeCurrent() has to come first. The
// suite calls it twice, the second time to give the shared window its old size back.
void resizeWindow(int32_t width, int32_t height) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SetWindowSize(window, width, height);
    SDL_GL_SwapWindow(window);
}

// The wall as the Intro needs it: its panelled face towards -z, where the cameras are and where the
// splats land. A baked wall that faces +z is registered turned half way round about y.
bool registerWallFacingTheCameras() {
    std::ifstream file("data/models/wall-1.rmsh", std::ios::binary);
    RawMeshData data;
    if (!file || !RAWMeshLoader::parse(file, data)) return false;
    // The sign of the summed z of all normals decides which way the wall faces: normals with z of
    // -1, -1 and 0 sum to -2 and the wall stays as it is. A sum of exactly zero, or a mesh without
    // normals, counts as facing +z and is turned.
    float facing = 0.0f;
    for (const VertexAttribute& attribute : data.attributes)
        if (attribute.semantic == AttributeSemantic::Normal)
            for (uint32_t v = 0; v < data.vertexCount; ++v) {
                float n[3];
                // Vertices are interleaved: vertex v starts at v * stride and the normal lies
                // offset bytes into it. The 12 bytes are three floats, copied out so that the
                // bytes need no particular alignment.
                std::memcpy(n, &data.vertexData[size_t(v) * size_t(data.stride) + size_t(attribute.offset)], 12);
                facing += n[2];
            }
    if (facing < 0.0f) return true;
    for (const VertexAttribute& attribute : data.attributes) {
        // A turn changes positions and directions only. Other attributes, such as texture
        // coordinates, have to keep their values.
        if (attribute.semantic != AttributeSemantic::Position && attribute.semantic != AttributeSemantic::Normal &&
            attribute.semantic != AttributeSemantic::Tangent)
            continue;
        for (uint32_t v = 0; v < data.vertexCount; ++v) {
            float* p = reinterpret_cast<float*>(&data.vertexData[size_t(v) * size_t(data.stride) + size_t(attribute.offset)]);
            // Negating both x and z is a rotation, (1, 2, 3) to (-1, 2, -3). Negating one of them
            // alone would mirror the wall and reverse the winding of its triangles.
            p[0] = -p[0];
            p[2] = -p[2];
        }
    }
    Ref<Mesh> mesh = RAWMeshLoader::createMesh(data);
    if (!mesh) return false;
    MeshRegistry::add("wall-1.rmsh", mesh);
    return true;
}

using Image = std::vector<uint8_t>;

class IntroPictureTest : public ::testing::Test {
protected:
    // Runs once for the suite. An early return leaves ready false, which skips the tests, while a
    // failed Intro load leaves ready true and loaded false, which fails them.
    static void SetUpTestSuite() {
        test::GlTestContext::instance().makeCurrent();
        if (!std::filesystem::exists("data/scenes/intro.lws") || !std::filesystem::exists("data/Intro.dat")) return;
        resizeWindow(Width, Height);
        initNoiseTables();
        RenderTargetSizes sizes{Width, Height, Width, Height};
        // The chain stops at the first step that fails, so a later step can count on the earlier
        // ones. The wall goes into the registry before the shared meshes are loaded.
        ready = createRenderTextures(sizes) && createFramebuffers(sizes) && loadSharedPrograms() &&
                registerWallFacingTheCameras() && loadSharedTextures() && loadSharedMeshes();
        if (!ready) return;
        device = new Device;
        intro = new Intro;
        loaded = intro->load();
        std::filesystem::create_directories("intro_frames");
    }

    // GoogleTest calls this even when the setup returned early, hence the check on intro. The part
    // unloads while the device and the registries still exist, and the registries are emptied
    // last.
    static void TearDownTestSuite() {
        if (intro) intro->unload();
        intro.reset();
        device.reset();
        MeshRegistry::clear();
        TextureRegistry::clear();
        FramebufferRegistry::clear();
        ProgramRegistry::clear();
        resizeWindow(test::GlTestContext::instance().width(), test::GlTestContext::instance().height());
    }

    void SetUp() override {
        if (!ready) GTEST_SKIP() << "the baked content or the shared resources are not available";
        ASSERT_TRUE(loaded) << "the Intro did not load";
    }

    // One frame as the show draws it: state reset, back buffer cleared, update, render. A tweak may
    // move particles after the update; both systems are uploaded again after it.
    static Image frame(float beat, const std::function<void()>& tweak = {}) {
        device->resetState();
        device->bindDefaultFramebuffer(Width, Height);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        intro->update(beat, 1.0f / 60.0f);
        if (tweak) {
            tweak();
            intro->particleSystem->upload();
            intro->splatSystem->upload();
        }
        intro->render(*device, beat, 1.0f / 60.0f);
        Image pixels(size_t(Width * Height * 4));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static void savePng(const std::string& name, const Image& pixels) {
        Image flipped(pixels.size());
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width * 4; ++x) {
                // OpenGL returns the bottom row first and PNG stores the top row first, so output
                // row 0 comes from row 399.
                uint8_t v = pixels[size_t((Height - 1 - y) * Width * 4 + x)];
                // Every fourth byte is alpha and is written as opaque. Before beat 32 the clear
                // alpha is 0, which could leave parts of the picture transparent in a viewer.
                flipped[size_t(y * Width * 4 + x)] = (x % 4 == 3) ? 255 : v;
            }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = Width;
        image.height = Height;
        image.format = PNG_FORMAT_RGBA;
        png_image_write_to_file(&image, ("intro_frames/" + name + ".png").c_str(), 0, flipped.data(), 0, nullptr);
    }

    // Every particle of the system out of sight (far behind the camera), one of them, when asked,
    // eight units in front of it.
    static void isolate(ParticleSystem& system, int32_t shown) {
        const Matrix4 placement = intro->currentCamera->viewMatrix.inverse();
        const Vector3 eye(placement(0, 3), placement(1, 3), placement(2, 3));
        const Vector3 forward = Vector3(-placement(0, 2), -placement(1, 2), -placement(2, 2)).normalized();
        for (int32_t i = 0; i < int32_t(system.particles.size()); ++i) {
            Vector3 p = i == shown ? eye + forward * 8.0f : eye - forward * 50.0f;
            system.particles[size_t(i)].values[0] = p.x;
            system.particles[size_t(i)].values[1] = p.y;
            system.particles[size_t(i)].values[2] = p.z;
        }
    }

    // One loaded Intro serves the whole suite, so a test finds it as the last frame left it and
    // has to draw its own beat first.
    static inline bool ready = false;
    static inline bool loaded = false;
    static inline Ref<Device> device;
    static inline Ref<Intro> intro;
};

TEST_F(IntroPictureTest, LoadBuildsCloudSplatsPathsAndRoads) {
    EXPECT_EQ(intro->particleSystem->particles.size(), size_t(Intro::CloudCount));
    EXPECT_EQ(intro->splatSystem->particles.size(), size_t(Intro::SplatCount));
    // Five paths and a copy of the first, which lets the morph run round to its start. The
    // assertion stops the test before front() could be called on an empty list.
    ASSERT_EQ(intro->morphTargets.size(), 6u);
    for (const std::vector<Vector3>& points : intro->morphTargets) EXPECT_EQ(points.size(), size_t(Intro::CloudCount));
    EXPECT_TRUE(TextureRegistry::contains("introParticles"));
    EXPECT_TRUE(MeshRegistry::contains("intro_road_1"));
    EXPECT_TRUE(MeshRegistry::contains("intro_road_2"));
    EXPECT_GE(intro->cameras.size(), 3u);
    EXPECT_EQ(intro->composite->passes[BlitEngine::Blur], 2);
    EXPECT_EQ(intro->composite->cameraRange[3], -256.0f);
    // The paint lands along the first path: splat j sits over point j / 255 of it.
    const Vector3& first = intro->morphTargets[0].front();
    EXPECT_NEAR(intro->splatSystem->particles[0].values[6], first.x, 0.05f);
    EXPECT_NEAR(intro->splatSystem->particles[0].values[7], first.y, 0.05f);
    EXPECT_NEAR(intro->splatSystem->particles[0].values[8], -0.01f, 1e-6f);
}

// Boxes out of view, and metal boxes wholly in front of the wall, are left out of their draws; the
// frame is the same as with every box drawn (beat 64 leaves boxes out of view, 80 all metal boxes,
// so that there the brick boxes are drawn before the wall).
TEST_F(IntroPictureTest, LeavingOutBoxesThatCannotShowKeepsTheFrame) {
    for (float beat : {20.0f, 64.0f, 80.0f}) {
        SCOPED_TRACE(beat);
        intro->cullBoxes = false;
        Image all = frame(beat);
        intro->cullBoxes = true;
        Image culled = frame(beat);
        EXPECT_TRUE(all == culled);
    }
}

// Metal boxes a few pixels across are drawn as plain cubes of the bevelled box's silhouette: at
// beats 50 and 56 over 200 of the metal boxes are that small, and leaving them out would change
// 0.4 % of the pixels and darken beat 56 by 0.5 %. Against every box bevelled the frame changes at
// no more than a few edge pixels and keeps its brightness.
TEST_F(IntroPictureTest, FarMetalBoxesKeepTheFrame) {
    for (float beat : {50.0f, 56.0f}) {
        SCOPED_TRACE(beat);
        intro->cullBoxes = false;
        Image bevelled = frame(beat);
        EXPECT_EQ(intro->farMetalBoxCount(), 0);
        intro->cullBoxes = true;
        Image far = frame(beat);
        EXPECT_GT(intro->farMetalBoxCount(), 100);
        size_t changed = 0;
        double sumBevelled = 0.0, sumFar = 0.0;
        for (size_t p = 0; p < bevelled.size(); p += 4) {
            int largest = 0;
            for (size_t c = 0; c < 3; ++c) {
                largest = std::max(largest, std::abs(int(bevelled[p + c]) - int(far[p + c])));
                sumBevelled += bevelled[p + c];
                sumFar += far[p + c];
            }
            if (largest > 2) ++changed;
        }
        EXPECT_LT(double(changed), 0.001 * double(Width * Height));
        EXPECT_NEAR(sumFar, sumBevelled, 0.001 * sumBevelled);
    }
}

TEST_F(IntroPictureTest, SplatsAreDrawnOnlyBeforeBeat32AndClearAlphaFollows) {
    for (float beat : {31.999f, 32.0f}) {
        SCOPED_TRACE(beat);
        Image hidden = frame(beat, [] { isolate(*intro->splatSystem, -1); });
        Image shown = frame(beat, [] { isolate(*intro->splatSystem, 0); });
        EXPECT_EQ(hidden != shown, beat < 32.0f);
        EXPECT_EQ(intro->clearColour[3], beat < 32.0f ? 0.0f : 1.0f);
    }
}

// The cloud's 2048th particle carries neither a light nor a box: moving it changes nothing, while
// moving the one before it does.
TEST_F(IntroPictureTest, LastCloudParticleIsNeverDrawn) {
    Image none = frame(64.0f, [] { isolate(*intro->particleSystem, -1); });
    Image last = frame(64.0f, [] { isolate(*intro->particleSystem, Intro::CloudCount - 1); });
    Image before = frame(64.0f, [] { isolate(*intro->particleSystem, Intro::CloudLightCount - 1); });
    EXPECT_TRUE(none == last);
    EXPECT_FALSE(none == before);
}

TEST_F(IntroPictureTest, CloudKeepsItsBeatZeroShapeUntilBeat32) {
    frame(8.0f);
    std::vector<ParticleRecord> early = intro->particleSystem->particles;
    frame(31.999f);
    // A step of 97 samples the cloud instead of comparing all of it. Only x is compared, and
    // exactly, since an unchanged shape gives the same floats.
    for (size_t i = 0; i < early.size(); i += 97) EXPECT_EQ(early[i].values[0], intro->particleSystem->particles[i].values[0]);
}

TEST_F(IntroPictureTest, SameBeatGivesTheSameFrame) {
    Image first = frame(64.0f);
    // Drawing another beat in between moves the part's state, so anything carried over from frame
    // to frame would show up as a difference.
    frame(100.0f);
    EXPECT_TRUE(first == frame(64.0f));
}

TEST_F(IntroPictureTest, LookedAtBeatsAreLitComposedAndDistinct) {
    Image previous;
    for (float beat : {8.0f, 24.0f, 40.0f, 64.0f, 96.0f, 120.0f}) {
        SCOPED_TRACE(beat);
        Image pixels = frame(beat);
        savePng("intro_beat_" + std::to_string(int(beat)), pixels);
        int32_t lit = 0, bright = 0;
        int32_t lowest = 255, highest = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // A pixel's level is its strongest colour channel, so (10, 200, 30) counts as 200 and
            // a pure blue is as bright as a pure white.
            int32_t level = std::max({pixels[i], pixels[i + 1], pixels[i + 2]});
            lit += level > 24;
            bright += level > 128;
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
        }
        // A tenth of the frame is 25,600 pixels.
        EXPECT_GT(lit, Width * Height / 10) << "too little of the frame is lit";
        EXPECT_GT(bright, 200) << "nothing stands out";
        EXPECT_GT(highest - lowest, 100) << "a flat frame";
        if (!previous.empty()) {
            int64_t difference = 0;
            // Sums the change over all four channels and then divides by the pixel count. The
            // integer division means the mean has to reach 9 to pass, a total of 2,304,000.
            for (size_t i = 0; i < pixels.size(); ++i) difference += std::abs(int(pixels[i]) - int(previous[i]));
            EXPECT_GT(difference / int64_t(Width * Height), 8) << "hardly differs from the frame before";
        }
        previous = pixels;
    }
}

}  // namespace
