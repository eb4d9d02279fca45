/*
 * Checks the projection matrix built by perspective and the view matrix a Camera computes in
 * update.
 */
#include <gtest/gtest.h>

#include "engine/scene/Camera.h"

using namespace greyfern;

TEST(CameraTest, PerspectiveOfNinetyDegreesMatchesTheFrustum) {
    // With near 1 and far 256 the depth terms are -(256 + 1) / 255 and -(2 * 256 * 1) / 255.
    Matrix4 p = perspective(90.0f, 1.0f, 1.0f, 256.0f);
    EXPECT_NEAR(p(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(p(1, 1), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p(2, 2), -257.0f / 255.0f);
    EXPECT_FLOAT_EQ(p(2, 3), -512.0f / 255.0f);
    EXPECT_EQ(p(3, 2), -1.0f);
    EXPECT_EQ(p(0, 2), 0.0f);
    EXPECT_EQ(p(1, 2), 0.0f);
    EXPECT_EQ(p(3, 3), 0.0f);
}

TEST(CameraTest, ViewMatrixUsesOnlyTheCamerasOwnPositionAndRotation) {
    Ref<Node> rig(new Group());
    Ref<Camera> camera(new Camera(45, 1, 256));
    addChild(rig, camera);
    camera->transform.mode = TransformMode::Position | TransformMode::Scale;
    camera->transform.position = {0, 0, -5};
    camera->transform.scale = {3, 3, 3};
    rig->transform.mode = TransformMode::Position;
    rig->transform.position = {10, 20, 30};
    // The rig goes first because the camera's world position is built from its world matrix: 30 -
    // 5 = 25.
    rig->update(0.0f);
    camera->update(0.0f);
    EXPECT_EQ(camera->viewMatrix, Matrix4::translation({0, 0, 5}));
    EXPECT_EQ(camera->transform.worldPosition, Vector3(10, 20, 25 + 0.0f));
    // Parent and child hold references to each other, so the link is cut to let both be freed.
    rig->firstChild.reset();
}

TEST(CameraTest, ViewMatrixInvertsTheHeading) {
    Ref<Camera> camera(new Camera(45, 1, 256));
    camera->transform.rotation = {1.0f, 0, 0};
    camera->update(0.0f);
    Matrix4 placement = headingPitchBank({1.0f, 0, 0});
    // A view matrix times the camera's placement must give identity.
    Matrix4 product = camera->viewMatrix * placement;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], Matrix4::identity().m[i], 1e-6f);
}
