#include "demo/parts/CloudLightPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

#include "demo/SharedResources.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/Camera.h"
#include "support/GlTestContext.h"

using namespace greyfern;
using namespace selvara;

namespace {

ParticleRecord particle(const Vector3& position, float size, int32_t index) {
    ParticleRecord record;
    record.values[ParticleSlot::Position] = position.x;
    record.values[ParticleSlot::Position + 1] = position.y;
    record.values[ParticleSlot::Position + 2] = position.z;
    record.values[ParticleSlot::Size] = size;
    record.values[ParticleSlot::Tangent + 2] = float(index) / 2048.0f;
    return record;
}

// Window pixel of a view-space point.
void project(const Matrix4& p, const Vector3& v, int32_t width, int32_t height, float& x, float& y) {
    float w = p(3, 0) * v.x + p(3, 1) * v.y + p(3, 2) * v.z + p(3, 3);
    x = ((p(0, 0) * v.x + p(0, 1) * v.y + p(0, 2) * v.z + p(0, 3)) / w * 0.5f + 0.5f) * float(width);
    y = ((p(1, 0) * v.x + p(1, 1) * v.y + p(1, 2) * v.z + p(1, 3)) / w * 0.5f + 0.5f) * float(height);
}

}  // namespace

TEST(CloudLightPass, LightTakesItsColourFromItsIndexAndFadesBelowHalfAStep) {
    const Matrix4 view = Matrix4::identity();
    CloudLight cold = CloudLightPass::lightOf(particle({1, 2, -5}, 0.05f, 1), view, 1.0f);
    CloudLight gold = CloudLightPass::lightOf(particle({1, 2, -5}, 0.05f, 64), view, 1.0f);
    EXPECT_FLOAT_EQ(cold.centre.z, -5.0f);
    EXPECT_FLOAT_EQ(cold.reach, 0.05f * CloudLightPass::LightReach);
    EXPECT_FLOAT_EQ(cold.coreHalfSize, 0.05f * CloudLightPass::Core);
    EXPECT_FLOAT_EQ(cold.colour.z, 1.0f);
    EXPECT_FLOAT_EQ(gold.colour.x, 1.0f);
    EXPECT_FLOAT_EQ(gold.colour.z, 0.36f);
    // At the visible radius the light is half a step: peak * (1 - x^2)^2.
    float x = cold.visible / cold.reach;
    float peak = 1.0f * CloudLightPass::LightShare;
    EXPECT_NEAR(peak * (1.0f - x * x) * (1.0f - x * x), CloudLightPass::HalfStep, 1e-6f);
    EXPECT_TRUE(CloudLightPass::shines(cold));

    // No intensity, or behind the eye: nothing to draw.
    EXPECT_FALSE(CloudLightPass::shines(CloudLightPass::lightOf(particle({1, 2, -5}, 0.05f, 1), view, 0.0f)));
    EXPECT_FALSE(CloudLightPass::shines(CloudLightPass::lightOf(particle({1, 2, 5}, 0.05f, 1), view, 1.0f)));
}

// The rectangle holds every pixel where the sphere of visible light shows, and little more.
TEST(CloudLightPass, CoverageHoldsTheProjectedSphereOrTheWholeTargetAroundTheEye) {
    constexpr int32_t Width = 640, Height = 400;
    const Matrix4 projection = perspective(60.0f, float(Width) / float(Height), 0.1f, 100.0f);
    for (const Vector3& position : {Vector3(0, 0, -4), Vector3(1.5f, -0.8f, -3), Vector3(-3, 2, -6)}) {
        SCOPED_TRACE(position.x);
        CloudLight light = CloudLightPass::lightOf(particle(position, 0.05f, 3), Matrix4::identity(), 1.0f);
        PixelRect rect = CloudLightPass::coverage(light, projection, Width, Height);
        // Points on the sphere of visible light in many directions project inside the rectangle.
        for (int32_t i = 0; i < 64; ++i) {
            float a = float(i) * 0.7f, b = float(i) * 0.31f;
            Vector3 d(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b));
            float x, y;
            project(projection, light.centre + d * light.visible, Width, Height, x, y);
            EXPECT_GE(x, float(rect.x0));
            EXPECT_LT(x, float(rect.x1));
            EXPECT_GE(y, float(rect.y0));
            EXPECT_LT(y, float(rect.y1));
        }
        float left, right, ignore;
        project(projection, light.centre - Vector3(light.visible, 0, 0), Width, Height, left, ignore);
        project(projection, light.centre + Vector3(light.visible, 0, 0), Width, Height, right, ignore);
        EXPECT_LT(float(rect.x1 - rect.x0), (right - left) * 1.5f + 4.0f);
    }
    CloudLight around = CloudLightPass::lightOf(particle({0, 0, -0.2f}, 0.05f, 3), Matrix4::identity(), 1.0f);
    PixelRect whole = CloudLightPass::coverage(around, projection, Width, Height);
    EXPECT_EQ(whole.x0, 0);
    EXPECT_EQ(whole.y0, 0);
    EXPECT_EQ(whole.x1, Width);
    EXPECT_EQ(whole.y1, Height);
}

// Every tile a point of the sphere of visible light (or of the core's square) projects into is
// reached; a light near the eye loses the tiles of its rectangle's corners.
TEST(CloudLightPass, TilesOutsideTheLightsConeAreLeftOutAndNoTileItShowsOn) {
    constexpr int32_t Width = 640, Height = 400;
    const Matrix4 projection = perspective(60.0f, float(Width) / float(Height), 0.1f, 100.0f);
    CloudLightPass pass;
    pass.resize(Width, Height, 1);
    ASSERT_TRUE(pass.aimTiles(projection));
    const int32_t size = pass.bins.tileSize;
    for (const Vector3& position : {Vector3(0, 0, -2), Vector3(1.0f, -0.6f, -2.5f), Vector3(-2, 1.2f, -4),
                                    Vector3(0.3f, 0.2f, -0.9f)}) {
        SCOPED_TRACE(position.x);
        CloudLight light = CloudLightPass::lightOf(particle(position, 0.05f, 3), Matrix4::identity(), 1.0f);
        LightCone cone = pass.coneOf(light);
        for (int32_t i = 0; i < 4000; ++i) {
            float a = float(i) * 0.37f, b = std::asin(std::fmod(float(i) * 0.618f, 2.0f) - 1.0f);
            float r = (i % 3 == 0) ? light.visible : light.visible * float(i % 7) / 7.0f;
            Vector3 d(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b));
            float x, y;
            project(projection, light.centre + d * r, Width, Height, x, y);
            if (x < 0 || y < 0 || x >= float(Width) || y >= float(Height)) continue;
            ASSERT_TRUE(pass.reachesTile(cone, int32_t(x) / size, int32_t(y) / size)) << x << ", " << y;
        }
    }
    // Close to the eye the light covers most of the screen as a disc: its bounding square's corner
    // tiles are not reached.
    CloudLight near = CloudLightPass::lightOf(particle({0, 0, -0.9f}, 0.01f, 3), Matrix4::identity(), 1.0f);
    PixelRect rect = CloudLightPass::coverage(near, projection, Width, Height);
    ASSERT_GT(rect.x0, 0);
    ASSERT_LT(rect.x1, Width);
    LightCone cone = pass.coneOf(near);
    EXPECT_FALSE(pass.reachesTile(cone, rect.x0 / size, rect.y0 / size));
    EXPECT_FALSE(pass.reachesTile(cone, (rect.x1 - 1) / size, (rect.y1 - 1) / size));
    EXPECT_TRUE(pass.reachesTile(cone, (rect.x0 + rect.x1) / 2 / size, rect.y0 / size));
    EXPECT_TRUE(pass.reachesTile(cone, Width / 2 / size, Height / 2 / size));
}

// A frame's binning keeps for every light just the tiles the light's own tile test keeps, however
// the rows are tested: the bins equal those made light by light with reachesTile.
TEST(CloudLightPass, BinningKeepsTheTilesEachLightsTestKeeps) {
    constexpr int32_t Width = 640, Height = 400, Lights = 300;
    const Matrix4 projection = perspective(60.0f, float(Width) / float(Height), 0.1f, 100.0f);
    const Matrix4 view = Matrix4::rotationY(0.3f) * Matrix4::translation(Vector3(-0.4f, -0.3f, -3.0f));
    std::vector<ParticleRecord> particles;
    for (int32_t i = 0; i < Lights; ++i) {
        // A cloud around the origin, some lights close to the eye, some behind it.
        const float a = float(i) * 2.399f, r = 0.2f + 2.8f * float(i % 17) / 16.0f;
        particles.push_back(
            particle({r * std::cos(a), 0.6f * std::sin(float(i) * 0.7f), r * std::sin(a) + 1.5f * float(i % 3 == 0)},
                     0.004f + 0.002f * float(i % 5), i));
    }
    CloudLightPass pass;
    pass.resize(Width, Height, Lights);
    pass.bin(particles, view, projection, 1.4f);

    CloudLightPass reference;
    reference.resize(Width, Height, Lights);
    ASSERT_TRUE(reference.aimTiles(projection));
    reference.bins.clear();
    const float fraction = CloudLightPass::visibleFraction(1.4f);
    int32_t trimmed = 0;
    for (int32_t i = 0; i < Lights; ++i) {
        const CloudLight light = CloudLightPass::placeOf(particles[size_t(i)], view, fraction);
        if (!CloudLightPass::shines(light)) continue;
        const LightCone cone = reference.coneOf(light);
        trimmed += cone.everywhere ? 0 : 1;
        reference.bins.add(i, CloudLightPass::coverage(light, projection, Width, Height),
                           [&](int32_t x, int32_t y) { return reference.reachesTile(cone, x, y); });
    }
    reference.bins.finish(float(Lights));
    EXPECT_GT(trimmed, Lights / 2);
    ASSERT_EQ(pass.bins.tiles().size(), reference.bins.tiles().size());
    ASSERT_GT(pass.bins.tiles().size(), 0u);
    EXPECT_TRUE(std::equal(pass.bins.lists().begin(), pass.bins.lists().end(), reference.bins.lists().begin(),
                           reference.bins.lists().end()));
    for (size_t t = 0; t < pass.bins.tiles().size(); ++t) {
        const LightTileBins::Tile &a = pass.bins.tiles()[t], &b = reference.bins.tiles()[t];
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.firstTexel == b.firstTexel && a.texelCount == b.texelCount) << t;
    }
}

// The cloud light drawn with the shaders beside the tests over a G-buffer of surfaces facing the eye,
// each pixel at the view depth depthAt(x, y), through a 60 degree perspective.
class CloudLightDraw {
public:
    static constexpr float Intensity = 2.0f;

    CloudLightDraw() : size(test::GlTestContext::instance().width()) {
        test::GlTestContext::instance().makeCurrent();
        if (std::filesystem::exists(std::string(ShaderFolder) + "intro/cloud_light.gs"))
            program = buildProgram(ShaderFolder, "intro/cloud_light", true);
        projection = perspective(60.0f, 1.0f, 0.1f, 100.0f);
        const Matrix4 inverse = projection.inverse();
        const float coeffs[5] = {inverse(0, 0), inverse(1, 1), inverse(2, 3), inverse(3, 2), inverse(3, 3)};
        std::copy(coeffs, coeffs + 5, projCoeffs);
        invViewport[0] = invViewport[1] = 1.0f / float(size);
    }
    ~CloudLightDraw() { device.resetState(); }

    // The window depth of a surface at view distance d.
    float windowDepth(float d) const {
        const float w = projection(3, 2) * -d + projection(3, 3);
        return (projection(2, 2) * -d + projection(2, 3)) / w * 0.5f + 0.5f;
    }

    template <typename DepthAt>
    bool surfaces(DepthAt depthAt) {
        std::vector<float> surface(size_t(size * size) * 4);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                float* texel = &surface[size_t(y * size + x) * 4];
                texel[2] = 1.0f, texel[3] = windowDepth(depthAt(x, y));
            }
        normalDepth = new Texture2D;
        if (!normalDepth->create(size, size, TextureFormat::RGBA32F)) return false;
        normalDepth->bind();
        normalDepth->upload(surface.data());
        normalDepth->unbind();
        return true;
    }

    // The lit image (RGBA8) of the lights drawn additively over black.
    std::vector<uint8_t> draw(CloudLightPass& pass, std::span<const ParticleRecord> particles) {
        SpritePass::Frame frame;
        frame.invViewport = invViewport;
        frame.projCoeffs = projCoeffs;
        frame.value = Intensity;
        BlendState additive;
        additive.enabled = true;
        additive.srcColor = additive.srcAlpha = additive.dstColor = additive.dstAlpha = BlendFactor::One;
        additive.bufferBlendMask = 1;
        DepthStencilState untested;
        untested.depthTest = false;
        untested.depthWrite = false;
        device.resetState();
        device.bindDefaultFramebuffer(size, size);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        device.applyBlendState(additive);
        device.applyDepthStencilState(untested);
        pass.prepare(particles, Matrix4::identity(), projection, frame.value);
        pass.draw(device, frame);
        return test::GlTestContext::instance().readBackBuffer();
    }

    // The lights drawn over the surfaces of depthAt, then again with the marked pixels holding one
    // surface close to the eye (x % 8 == 0) or far from it (the others), so that no tile or quarter of
    // one can leave a light out: the image culled and the image with every light, for comparison away
    // from the marked pixels. Empty images when a surface cannot be made.
    template <typename DepthAt, typename Marked>
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> drawCulledAndWhole(DepthAt depthAt, Marked marked,
                                                                            std::span<const ParticleRecord> particles) {
        const int32_t lights = int32_t(particles.size());
        CloudLightPass culledPass, wholePass;
        if (!surfaces(depthAt) || !culledPass.init(program, normalDepth, size, size, lights)) return {};
        std::vector<uint8_t> culled = draw(culledPass, particles);
        auto crowded = [&](int32_t x, int32_t y) { return marked(x, y) ? (x % 8 == 0 ? 0.5f : 90.0f) : depthAt(x, y); };
        if (!surfaces(crowded) || !wholePass.init(program, normalDepth, size, size, lights)) return {};
        return {std::move(culled), draw(wholePass, particles)};
    }

    const int32_t size;
    Ref<Program> program;
    Ref<Texture2D> normalDepth;
    Matrix4 projection;
    float projCoeffs[5];
    float invViewport[2];
    Device device;
};

// Lights crowded over the same tiles come to the pixels in several squares, blended over each other.
// Over a flat wall, all of them together give every pixel the sum of what each gives on its own
// (held at full), as one blended draw per light would: no light of a later square is lost or
// counted twice.
TEST(CloudLightPass, CrowdedTilesAddEveryLightAsItsOwnDrawWould) {
    CloudLightDraw scene;
    if (!std::filesystem::exists(std::string(ShaderFolder) + "intro/cloud_light.gs"))
        GTEST_SKIP() << "the shaders are not beside the tests";
    ASSERT_TRUE(scene.program);
    const int32_t size = scene.size;
    // A wall facing the eye at z = -10.
    ASSERT_TRUE(scene.surfaces([](int32_t, int32_t) { return 10.0f; }));

    // Two runs and one more light: 97 lights on a small ring 1.5 units in front of the wall.
    constexpr int32_t Lights = CloudLightPass::TexelsPerRun * LightTileBins::NumbersPerTexel * 2 + 1;
    CloudLightPass pass;
    ASSERT_TRUE(pass.init(scene.program, scene.normalDepth, size, size, Lights));
    std::vector<ParticleRecord> particles;
    for (int32_t i = 0; i < Lights; ++i) {
        const float a = float(i) * 0.9f;
        particles.push_back(particle({0.4f * std::cos(a), 0.4f * std::sin(a), -8.5f}, 0.25f, i));
    }
    // The lights shown, the others behind the eye, where they shine on nothing.
    auto draw = [&](int32_t only) {
        std::vector<ParticleRecord> shown = particles;
        for (int32_t i = 0; i < Lights; ++i)
            if (only >= 0 && i != only) shown[size_t(i)].values[ParticleSlot::Position + 2] = 5.0f;
        return scene.draw(pass, shown);
    };

    const std::vector<uint8_t> together = draw(-1);
    std::vector<int32_t> sum(together.size(), 0);
    for (int32_t i = 0; i < Lights; ++i) {
        const std::vector<uint8_t> alone = draw(i);
        for (size_t p = 0; p < sum.size(); ++p) sum[p] += alone[p];
    }
    int32_t lit = 0, mismatched = 0;
    for (size_t p = 0; p < sum.size(); p += 4) {
        lit += together[p + 2] > 0;
        for (size_t c = 0; c < 3; ++c) mismatched += int32_t(together[p + c]) != std::min(sum[p + c], 255);
    }
    EXPECT_GT(lit, size * size / 8) << "the lights hardly reach the wall";
    EXPECT_EQ(mismatched, 0);
}

// A tile's squares leave out the lights that cannot reach its surfaces, and only
// those: over a wall with a step (tiles across it hold both depths), lights near either level, some
// reaching through the step and some between the levels that reach neither, light every pixel as
// they do when two pixels of each quarter of a tile hold a surface near the eye and one far away,
// so that no light can be left out of a tile or a quarter of it. Only those pixels may differ.
TEST(CloudLightPass, LightsOutOfEveryTilesDepthChangeNoPixel) {
    CloudLightDraw scene;
    if (!std::filesystem::exists(std::string(ShaderFolder) + "intro/cloud_light.gs"))
        GTEST_SKIP() << "the shaders are not beside the tests";
    ASSERT_TRUE(scene.program);
    const int32_t size = scene.size;
    // The step runs through the middle of a tile column.
    const int32_t step = size / 2 + 7;
    auto wall = [&](int32_t x, int32_t) { return x < step ? 10.0f : 6.0f; };
    auto marked = [&](int32_t x, int32_t y) { return x % 8 < 2 && y % 8 == 0; };

    constexpr int32_t Lights = 90;
    std::vector<ParticleRecord> particles;
    for (int32_t i = 0; i < Lights; ++i) {
        const float a = float(i) * 2.399f, r = 0.3f + 2.2f * float(i % 13) / 12.0f;
        const float levels[4] = {9.3f, 6.6f, 8.0f, 5.4f};
        particles.push_back(particle({r * std::cos(a), r * std::sin(a), -levels[i % 4]}, 0.06f + 0.015f * float(i % 5), i));
    }
    const auto [culled, kept] = scene.drawCulledAndWhole(wall, marked, particles);
    ASSERT_FALSE(culled.empty());

    int32_t litNear = 0, litFar = 0, mismatched = 0;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            if (marked(x, y)) continue;
            const size_t p = size_t(y * size + x) * 4;
            (x < step ? litFar : litNear) += culled[p + 2] > 0;
            for (size_t c = 0; c < 3; ++c) mismatched += culled[p + c] != kept[p + c];
        }
    EXPECT_GT(litFar, size * size / 16) << "the lights hardly reach the far wall";
    EXPECT_GT(litNear, size * size / 16) << "the lights hardly reach the near wall";
    EXPECT_EQ(mismatched, 0);
}

// A square covers only the quarters of its tile that its lights reach, and all of them: lights just
// in front of a far wall, a block whose four edges run through the middle of tile quarters, with a
// near wall around it that they cannot reach, light the far wall as they do when every quarter of
// every tile holds a surface near the eye and one far away, where every square covers its whole
// tile. The tiles across the block's edges are lit only in their quarters that hold the far wall.
TEST(CloudLightPass, SquaresCoverEveryPixelOfTheQuartersTheirLightsReach) {
    CloudLightDraw scene;
    if (!std::filesystem::exists(std::string(ShaderFolder) + "intro/cloud_light.gs"))
        GTEST_SKIP() << "the shaders are not beside the tests";
    ASSERT_TRUE(scene.program);
    const int32_t size = scene.size;
    auto inside = [&](int32_t v) { return v >= 7 && v < size - 9; };
    auto far = [&](int32_t x, int32_t y) { return inside(x) && inside(y); };
    auto wall = [&](int32_t x, int32_t y) { return far(x, y) ? 10.0f : 6.0f; };
    auto marked = [&](int32_t x, int32_t y) { return x % 8 < 2 && y % 8 == 0; };

    // Reaching at most 1.9 from 0.4 in front of the far wall: never the near wall, 3.6 away.
    constexpr int32_t Lights = 60;
    std::vector<ParticleRecord> particles;
    for (int32_t i = 0; i < Lights; ++i) {
        const float a = float(i) * 2.399f, r = 0.2f + 3.8f * float(i % 11) / 10.0f;
        particles.push_back(particle({r * std::cos(a), r * std::sin(a), -9.6f}, 0.06f + 0.015f * float(i % 5), i));
    }
    const auto [culled, whole] = scene.drawCulledAndWhole(wall, marked, particles);
    ASSERT_FALSE(culled.empty());

    int32_t litAtEdges = 0, litNear = 0, mismatched = 0;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            if (marked(x, y)) continue;
            const size_t p = size_t(y * size + x) * 4;
            const int32_t tileX = x / 16 * 16, tileY = y / 16 * 16;
            const bool edgeTile = far(tileX, tileY) != far(tileX + 15, tileY + 15) ||
                                  far(tileX + 15, tileY) != far(tileX, tileY + 15);
            if (far(x, y))
                litAtEdges += edgeTile && culled[p + 2] > 0;
            else
                litNear += culled[p + 2] > 0;
            for (size_t c = 0; c < 3; ++c) mismatched += culled[p + c] != whole[p + c];
        }
    EXPECT_GT(litAtEdges, size * 4) << "the lights hardly reach the far wall's edges";
    EXPECT_EQ(litNear, 0);
    EXPECT_EQ(mismatched, 0);
}
