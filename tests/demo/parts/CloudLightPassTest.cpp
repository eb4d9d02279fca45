#include "demo/parts/CloudLightPass.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Camera.h"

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
