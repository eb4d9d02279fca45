// The view frustum an instanced draw is culled against, and the list of instances it draws.
#include <gtest/gtest.h>

#include "engine/scene/Camera.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/InstanceList.h"

using namespace greyfern;

TEST(Frustum, SpheresAreKeptUnlessWhollyOutsideOnePlane) {
    // 90 degrees, square: the side planes are x = +-depth and y = +-depth; near 1, far 100. The eye
    // sits at z = 10 looking down -z, so depth is 10 - z.
    const Matrix4 clip = perspective(90.0f, 1.0f, 1.0f, 100.0f) * Matrix4::translation({0.0f, 0.0f, -10.0f});
    const Frustum frustum = Frustum::fromClipMatrix(clip);
    const struct {
        Vector3 centre;
        float radius;
        bool kept;
    } cases[] = {
        {{0, 0, 0}, 0.5f, true},        // in the middle
        {{12, 0, 0}, 0.5f, false},      // right of x = depth (10) by 2
        {{12, 0, 0}, 1.5f, true},       // its edge crosses the side plane (2 / sqrt 2 = 1.41 away)
        {{-12, 0, 0}, 1.0f, false},     // left
        {{0, 12, 0}, 1.0f, false},      // above
        {{0, -12, 0}, 1.0f, false},     // below
        {{0, 0, 12}, 1.0f, false},      // behind the eye
        {{0, 0, 9.5f}, 1.0f, true},     // reaching through the near plane
        {{0, 0, -95}, 1.0f, false},     // beyond the far plane (depth 105)
        {{0, 0, -91}, 2.0f, true},      // across the far plane
        {{12, 12, 0}, 0.8f, false},     // off a corner, wholly outside both side planes
        {{10.9f, 10.9f, 0}, 0.8f, true},  // off a corner but within reach of each plane: kept
        {{0, 0, -50}, 0.0f, true},      // a point inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(frustum.intersectsSphere(c.centre, c.radius), c.kept)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z << " r " << c.radius;
}

TEST(Frustum, CapsulesAreKeptWhileEitherEndReachesInside) {
    const Frustum frustum = Frustum::fromClipMatrix(perspective(90.0f, 1.0f, 1.0f, 100.0f) *
                                                    Matrix4::translation({0.0f, 0.0f, -10.0f}));
    const struct {
        Vector3 a, b;
        float radius;
        bool kept;
    } cases[] = {
        {{12, 0, 0}, {12, 0, -10}, 0.5f, true},    // the far end is inside (x 12 < depth 20)
        {{12, 0, 0}, {13, 0, 0}, 0.5f, false},     // both ends right of the frustum
        {{0, 0, 20}, {0, 0, 0}, 0.0f, true},       // from behind the eye to inside
        {{0, 0, 20}, {0, 0, 15}, 1.0f, false},     // wholly behind the eye
        {{30, 0, 0}, {-30, 0, 0}, 0.1f, true},     // across the frustum, ends outside different planes
    };
    for (const auto& c : cases) EXPECT_EQ(frustum.intersectsCapsule(c.a, c.b, c.radius), c.kept) << c.a.x << " " << c.b.x;
}

TEST(Frustum, PlanesFollowTheMatrixsInputSpace) {
    // A model matrix that shrinks x to a third: a model-space sphere at x = 30 sits at world x = 10,
    // inside; at x = 36 (world 12) it is outside, as in world space.
    const Matrix4 clip = perspective(90.0f, 1.0f, 1.0f, 100.0f) * Matrix4::translation({0.0f, 0.0f, -10.0f}) *
                         Matrix4::scaling({1.0f / 3.0f, 1.0f, 1.0f});
    const Frustum frustum = Frustum::fromClipMatrix(clip);
    EXPECT_TRUE(frustum.intersectsSphere({29.0f, 0.0f, 0.0f}, 0.5f));
    EXPECT_FALSE(frustum.intersectsSphere({36.0f, 0.0f, 0.0f}, 0.5f));
    // A matrix with no rows at all keeps everything rather than dropping it.
    const Frustum degenerate = Frustum::fromClipMatrix(Matrix4::zero());
    EXPECT_TRUE(degenerate.intersectsSphere({1e6f, -1e6f, 3.0f}, 0.0f));
}

TEST(InstanceList, HoldsRecordsInPushOrderUpToItsCapacity) {
    InstanceList list;
    EXPECT_FALSE(list.reserve(0));
    ASSERT_TRUE(list.reserve(5));
    EXPECT_EQ(list.capacity(), 5);
    for (int32_t record : {7, 3, 16777215, 0}) list.push(record);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.record(0), 7);
    EXPECT_EQ(list.record(1), 3);
    // The largest record number a float holds exactly.
    EXPECT_EQ(list.record(2), 16777215);
    list.clear();
    EXPECT_EQ(list.size(), 0);
    list.push(9);
    EXPECT_EQ(list.record(0), 9);
}
