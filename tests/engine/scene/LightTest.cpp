/*
 * Checks the type each light class reports, the cone cosines of a spot light, and the matrix with
 * which a projective light maps view-space points to texture coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Light.h"

using namespace greyfern;

namespace {
// M (p, 1) with the perspective divide.
Vector3 project(const Matrix4& m, const Vector3& p) {
    // The matrix is stored row by row, so elements 12 to 15 form the bottom row that yields w.
    float w = m.m[12] * p.x + m.m[13] * p.y + m.m[14] * p.z + m.m[15];
    return m.transformPoint(p) / w;
}
}  // namespace

TEST(LightTest, KindsCarryTheLightType) {
    struct Case {
        Ref<Light> light;
        int32_t type;
    } cases[] = {
        {new DirectionalLight({1, 1, 1}, 1), LightType::Directional},
        {new PointLight({1, 1, 1}, 1, 5), LightType::Point},
        {new SpotLight({1, 1, 1}, 1, 5, 0.5f, 0.1f), LightType::Spot},
        {new AreaLight({1, 1, 1}, 1, 5), LightType::Area},
        {new LinearLight({1, 1, 1}, 1, 4, 2), LightType::Linear},
        {new CubeLight({1, 1, 1}, 1, 5, nullptr), LightType::Cube},
        {new AmbientLight({1, 1, 1}, 1), LightType::Ambient},
        {new ProjectiveLight({1, 1, 1}, 1, 5, 40, 0.5f, 0.1f, nullptr), LightType::Projective},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.light->type(), c.type);
        EXPECT_TRUE(c.light->isLight());
        EXPECT_FALSE(c.light->isDrawable());
    }
}

TEST(LightTest, SpotConeCosinesAreComputedOnce) {
    SpotLight spot({1, 1, 1}, 1, 10, 0.5f, 0.1f);
    EXPECT_FLOAT_EQ(spot.cosOuter, std::cos(0.5f));
    // The last argument is taken off the outer angle: 0.5 - 0.1 = 0.4.
    EXPECT_FLOAT_EQ(spot.cosInner, std::cos(0.4f));
}

TEST(LightTest, ProjectorMapsAPointOnTheLightsAxisToTheTextureCentre) {
    Ref<ProjectiveLight> light(new ProjectiveLight({1, 1, 1}, 1, 20, 40, 0.35f, 0.05f, nullptr));
    light->transform.mode = TransformMode::Position | TransformMode::Rotation;
    light->transform.position = {1, 2, 3};
    light->transform.rotation = {0.7f, -0.3f, 0.2f};
    light->update(0.0f);
    // A rotated and shifted view, so a texture matrix that left the view out would miss the
    // centre.
    Matrix4 view = headingPitchBank({0.2f, 0.1f, 0.0f});
    view.setTranslation({-4, 1, -9});
    light->updateProjector(view);

    // The light shines along its own -Z. The point goes from light space to world space to view
    // space, which is what the texture matrix expects.
    Vector3 onAxis = light->transform.worldMatrix.transformPoint({0, 0, -6});
    Vector3 uv = project(light->textureMatrix, view.transformPoint(onAxis));
    EXPECT_NEAR(uv.x, 0.5f, 1e-4f);
    EXPECT_NEAR(uv.y, 0.5f, 1e-4f);
    Vector3 offAxis = light->transform.worldMatrix.transformPoint({1, 0, -6});
    // A step towards the light's +X must raise u, which catches a mirrored projection.
    EXPECT_GT(project(light->textureMatrix, view.transformPoint(offAxis)).x, 0.5f);
}
