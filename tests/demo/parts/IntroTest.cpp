// The Intro's numbers that need no picture: the generator and Gaussian sequence from state 1, the
// cloud and splat records it draws, the splats' flight, the cloud's morph between its paths, the
// camera choice and the clear alpha at the switch to the cloud. Expected values were worked out
// independently of the code (state arithmetic modulo 2^32 and the float built from the top bits).
#include <cmath>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "demo/parts/Intro.h"
#include "demo/parts/PartRandom.h"

using namespace greyfern;
using namespace selvara;

namespace {

TEST(PartRandom, UniformSequenceFromStateOne) {
    PartRandom random(1);
    const uint32_t states[5] = {16807u, 282475249u, 1622647863u, 3095271137u, 1578110407u};
    const float values[5] = {-0.99999237f, -0.86846232f, -0.24439573f, 0.44134784f, -0.26513529f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(random.uniform(), values[i]) << i;
        EXPECT_EQ(random.currentState(), states[i]) << i;
    }
}

TEST(PartRandom, GaussianUsesThePolarMethodOnTheSameState) {
    PartRandom random(1);
    const float expected[4] = {-0.80140955f, -2.00305591f, 0.26521411f, -0.95536792f};
    for (float value : expected) EXPECT_NEAR(random.gaussian(1.0f), value, 2e-5f);
    PartRandom scaled(1);
    EXPECT_NEAR(scaled.gaussian(0.01f), -0.0080140955f, 2e-7f);
}

TEST(IntroRecords, CloudParticlesTakeSizeWeightAndIndex) {
    PartRandom random(1);
    std::vector<ParticleRecord> cloud(3);
    for (int i = 0; i < 3; ++i) Intro::initCloudParticle(cloud[size_t(i)], i, random);
    const float sizes[3] = {0.12000061f, 0.13052301f, 0.18044834f};
    for (int i = 0; i < 3; ++i) {
        for (int f = 0; f < 9; ++f) EXPECT_EQ(cloud[size_t(i)].values[f], 0.0f);
        EXPECT_FLOAT_EQ(cloud[size_t(i)].values[9], sizes[i]);
        EXPECT_EQ(cloud[size_t(i)].values[10], 1.0f);
        EXPECT_EQ(cloud[size_t(i)].values[11], float(i) / 2048.0f);
    }
}

TEST(IntroBoxes, OnlyBoxesThatCanMeetTheFrustumAreListedInRecordOrder) {
    // 90 degrees from z = 10 looking down -z: at z = 0 the sides are x, y = +-10.
    const Frustum frustum = Frustum::fromClipMatrix(perspective(90.0f, 1.0f, 1.0f, 100.0f) *
                                                    Matrix4::translation({0.0f, 0.0f, -10.0f}));
    // Position x and size of each record: a box reaches sqrt(3) times its size from its centre, and
    // the side plane x = 10 is at (x - 10) / sqrt(2) from a centre at z = 0.
    const struct {
        float x, size;
        bool listed;
    } cases[] = {
        {0.0f, 0.1f, true},     {14.0f, 0.5f, false},  {14.0f, 4.0f, true},
        {14.0f, -4.0f, true},   {-30.0f, 1.0f, false}, {9.9f, 0.0f, true},
    };
    std::vector<ParticleRecord> cloud(std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        cloud[i].values[ParticleSlot::Position] = cases[i].x;
        cloud[i].values[ParticleSlot::Size] = cases[i].size;
    }
    // The record past the list's capacity is never looked at.
    InstanceList list;
    ASSERT_TRUE(list.reserve(int32_t(std::size(cases))));
    Intro::listVisibleBoxes(cloud, frustum, list);
    std::vector<int32_t> expected;
    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].listed) expected.push_back(int32_t(i));
    ASSERT_EQ(list.size(), int32_t(expected.size()));
    for (int32_t i = 0; i < list.size(); ++i) EXPECT_EQ(list.record(i), expected[size_t(i)]);
}

TEST(IntroBoxes, MetalBoxesWhollyBetweenTheEyeAndTheWallAreLeftOut) {
    // z and size of each visible record; a box reaches sqrt(3) times its size from its centre.
    const struct {
        float z, size;
        bool inFront;
    } cases[] = {
        {-5.0f, 0.2f, true},                        // well in front of the wall
        {-0.6f, 0.1f, false},                       // its corners reach past z = -0.45 (-0.427)
        {-0.7f, -0.1f, true},                       // a negative size reaches as far as a positive one
        {0.0f, 0.1f, false},                        // in the wall
        {Intro::WallFront - 0.01f, 0.0f, true},     // a point just in front
    };
    std::vector<ParticleRecord> cloud(std::size(cases));
    InstanceList visible, metal;
    ASSERT_TRUE(visible.reserve(int32_t(cloud.size())));
    ASSERT_TRUE(metal.reserve(int32_t(cloud.size())));
    // Listed back to front, so that the metal list is seen to keep the visible list's order.
    for (size_t i = 0; i < cloud.size(); ++i) {
        cloud[i].values[ParticleSlot::Position + 2] = cases[i].z;
        cloud[i].values[ParticleSlot::Size] = cases[i].size;
        visible.push(int32_t(cloud.size() - 1 - i));
    }
    Intro::listMetalBoxes(cloud, visible, -20.0f, metal);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < visible.size(); ++i)
        if (!cases[size_t(visible.record(i))].inFront) expected.push_back(visible.record(i));
    ASSERT_EQ(metal.size(), int32_t(expected.size()));
    for (int32_t i = 0; i < metal.size(); ++i) EXPECT_EQ(metal.record(i), expected[size_t(i)]);
    // An eye in or behind the wall's front keeps every visible box.
    for (float eyeZ : {Intro::WallFront, 5.0f}) {
        Intro::listMetalBoxes(cloud, visible, eyeZ, metal);
        EXPECT_EQ(metal.size(), visible.size()) << eyeZ;
    }
}

TEST(IntroBoxes, BoxesAFewPixelsAcrossGoToTheFarListInOrder) {
    // The eye at z = 2 looking down -z; one unit at unit depth is 100 pixels, far at 6 pixels or less.
    const float viewRowZ[4] = {0.0f, 0.0f, 1.0f, -2.0f};
    // Position and size of each record; the side is twice the size.
    const struct {
        float x, z, size;
        bool far;
    } cases[] = {
        {0.0f, -8.0f, 0.1f, true},    // 20 pixels at depth 1: 2 across at depth 10
        {0.0f, -1.0f, 0.1f, false},   // depth 3: 6.67 pixels
        {0.0f, -1.125f, 0.09375f, true},  // depth 3.125: exactly 6 pixels
        {5.0f, -0.5f, 0.1f, false},   // depth 2.5: 8 pixels, however far off the axis
        {0.0f, -8.0f, -2.0f, false},  // a negative size is as wide as a positive one
        {0.0f, 1.9f, 0.1f, false},    // reaching the eye's plane (depth 0.1)
        {0.0f, 5.0f, 0.1f, false},    // behind the eye
        {0.0f, -8.0f, 0.0f, true},    // a point
    };
    std::vector<ParticleRecord> cloud(std::size(cases));
    InstanceList boxes, near, far;
    ASSERT_TRUE(boxes.reserve(int32_t(cloud.size())));
    ASSERT_TRUE(near.reserve(int32_t(cloud.size())));
    ASSERT_TRUE(far.reserve(int32_t(cloud.size())));
    // Listed back to front, so that both lists are seen to keep the given order.
    for (size_t i = 0; i < cloud.size(); ++i) {
        cloud[i].values[ParticleSlot::Position] = cases[i].x;
        cloud[i].values[ParticleSlot::Position + 2] = cases[i].z;
        cloud[i].values[ParticleSlot::Size] = cases[i].size;
        boxes.push(int32_t(cloud.size() - 1 - i));
    }
    Intro::splitBoxesByWidth(cloud, boxes, viewRowZ, 100.0f, 6.0f, near, far);
    std::vector<int32_t> expectedNear, expectedFar;
    for (int32_t i = 0; i < boxes.size(); ++i)
        (cases[size_t(boxes.record(i))].far ? expectedFar : expectedNear).push_back(boxes.record(i));
    ASSERT_EQ(near.size(), int32_t(expectedNear.size()));
    ASSERT_EQ(far.size(), int32_t(expectedFar.size()));
    for (int32_t i = 0; i < near.size(); ++i) EXPECT_EQ(near.record(i), expectedNear[size_t(i)]);
    for (int32_t i = 0; i < far.size(); ++i) EXPECT_EQ(far.record(i), expectedFar[size_t(i)]);
    // A negative width keeps every box near.
    Intro::splitBoxesByWidth(cloud, boxes, viewRowZ, 100.0f, -1.0f, near, far);
    EXPECT_EQ(near.size(), boxes.size());
    EXPECT_EQ(far.size(), 0);
}

TEST(IntroRecords, FirstSplatStartsFromFiveDrawsAndLandsOnThePlane) {
    PartRandom random(1);
    ParticleRecord splat;
    Intro::initSplat(splat, random);
    const float start[3] = {-5.9999542f, -3.4738493f, -17.221979f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(splat.values[k], start[k]) << "position " << k;
        EXPECT_FLOAT_EQ(splat.values[3 + k], start[k]) << "start " << k;
    }
    EXPECT_FLOAT_EQ(splat.values[6], start[0]);
    EXPECT_FLOAT_EQ(splat.values[7], start[1]);
    EXPECT_NEAR(splat.values[8], -0.01f, 1e-6f);
    EXPECT_FLOAT_EQ(splat.values[9], 0.23310109f);
    EXPECT_EQ(splat.values[10], 1.0f);
    EXPECT_FLOAT_EQ(splat.values[11], 1.8371618f);
    EXPECT_EQ(random.currentState(), 1578110407u);
}

TEST(IntroRecords, LandingPointMeetsThePlaneOrKeepsAParallelStart) {
    Vector3 landed = Intro::splatLanding(Vector3(2.0f, -3.0f, -12.5f));
    EXPECT_FLOAT_EQ(landed.x, 2.0f);
    EXPECT_FLOAT_EQ(landed.y, -3.0f);
    EXPECT_NEAR(landed.z, -0.01f, 1e-6f);
    // A start on z = 0 looks towards itself: the line is parallel to the plane.
    Vector3 parallel = Intro::splatLanding(Vector3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(parallel.x, 1.0f);
    EXPECT_EQ(parallel.y, 2.0f);
    EXPECT_EQ(parallel.z, 0.0f);
}

TEST(IntroAnimation, SplatWaitsFliesAndRestsByProgress) {
    ParticleRecord splat;
    const Vector3 start(1.0f, 2.0f, -14.0f), landing(1.0f, 2.0f, -0.01f);
    splat.values[3] = start.x, splat.values[4] = start.y, splat.values[5] = start.z;
    splat.values[6] = landing.x, splat.values[7] = landing.y, splat.values[8] = landing.z;
    splat.values[11] = 4.5f;
    struct Case {
        float progress, weight, z;
    };
    for (const Case& c : {Case{-3.0f, 1.0f, start.z}, Case{0.5f, 1.0f, start.z}, Case{2.5f, 0.5f, (start.z + landing.z) / 2},
                          Case{4.5f, 0.0f, landing.z}, Case{9.0f, 0.0f, landing.z}}) {
        Intro::animateSplats({&splat, 1}, c.progress);
        EXPECT_FLOAT_EQ(splat.values[10], c.weight) << c.progress;
        EXPECT_NEAR(splat.values[2], c.z, 1e-5f) << c.progress;
        EXPECT_FLOAT_EQ(splat.values[0], 1.0f);
    }
}

TEST(IntroAnimation, MorphBlendsNeighbouringPathsAndWrapsToTheFirst) {
    // Six lists as the part builds them: five paths and the copy of the first.
    std::vector<std::vector<Vector3>> targets;
    for (int k = 0; k < 5; ++k) targets.push_back({Vector3(float(k), 10.0f * float(k), -float(k)), Vector3(float(k), 1, 1)});
    targets.push_back(targets.front());
    std::vector<ParticleRecord> cloud(2);
    struct Case {
        float morph, x;
    };
    for (const Case& c : {Case{2.5f, 2.5f}, Case{5.5f, 0.0f}, Case{6.0f, 0.0f}, Case{0.0f, 0.0f}, Case{3.0f, 3.0f},
                          Case{4.25f, 3.0f}}) {
        Intro::morphCloud(cloud, targets, c.morph);
        EXPECT_FLOAT_EQ(cloud[0].values[0], c.x) << c.morph;
        EXPECT_FLOAT_EQ(cloud[0].values[1], 10.0f * c.x) << c.morph;
        EXPECT_FLOAT_EQ(cloud[0].values[2], -c.x) << c.morph;
    }
    // 5.5 lies between path 5 (the copy, x = 0) and path 0 again; 4.25 a quarter from path 4 to it.
    Intro::morphCloud(cloud, targets, 4.75f);
    EXPECT_FLOAT_EQ(cloud[0].values[0], 1.0f);
}

TEST(IntroCamera, SwitchValueSelectsCameraWithOverflowAndNegativeTakingTheLast) {
    Ref<Intro> intro(new Intro);
    for (int i = 0; i < 3; ++i) intro->cameras.push_back(Ref<Camera>(new Camera(45.0f, 1.0f, 256.0f)));
    struct Case {
        float value;
        int index;
    };
    for (const Case& c : {Case{7.9f, 2}, Case{-0.5f, 2}, Case{0.5f, 0}, Case{1.99f, 1}, Case{2.0f, 2}}) {
        intro->cameraSwitch = new Envelope;
        EnvelopeKey key;
        key.value = c.value;
        intro->cameraSwitch->addKey(key);
        EXPECT_EQ(intro->selectCamera(40.0f).get(), intro->cameras[size_t(c.index)].get()) << c.value;
    }
}

TEST(IntroFrame, ClearAlphaSwitchesToOneAtBeat32) {
    EXPECT_EQ(Intro::clearAlpha(0.0f), 0.0f);
    EXPECT_EQ(Intro::clearAlpha(31.999f), 0.0f);
    EXPECT_EQ(Intro::clearAlpha(32.0f), 1.0f);
    EXPECT_EQ(Intro::clearAlpha(127.0f), 1.0f);
    Ref<Intro> intro(new Intro);
    EXPECT_EQ(intro->clearColour[3], 0.0f);
}

}  // namespace
