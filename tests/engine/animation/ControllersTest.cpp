/*
 * Checks how animation controllers turn envelope values into the fields of a scene node. Envelopes
 * are built in memory, updated at chosen times, and the node is read back. Some tests call a
 * controller's update directly, while others attach controllers and update the node, which brings
 * in attachment order and the local matrix.
 */
#include <gtest/gtest.h>

#include "engine/animation/Controllers.h"
#include "engine/animation/Envelope.h"
#include "engine/scene/Node.h"

using namespace greyfern;

namespace {

Ref<Envelope> constant(float value) {
    Ref<Envelope> e(new Envelope());
    EnvelopeKey k;
    k.value = value;
    e->addKey(k);
    return e;
}

Ref<Envelope> ramp(float t0, float v0, float t1, float v1) {
    Ref<Envelope> e(new Envelope());
    EnvelopeKey a, b;
    a.time = t0, a.value = v0, a.shape = EnvelopeShape::Linear;
    b.time = t1, b.value = v1, b.shape = EnvelopeShape::Linear;
    e->addKey(a);
    e->addKey(b);
    return e;
}

}  // namespace

TEST(ControllersTest, EnableControllersSplitAtExactlyOneHalf) {
    Ref<Node> node(new Group());
    EnableController enable(constant(0.5f));
    InverseEnableController inverse(constant(0.5f));
    // Both controllers see exactly 0.5, which disables through the first and enables through the
    // second. They share one node, so each update has to overwrite the flag left by the one
    // before.
    enable.update(*node, 0.0f);
    EXPECT_FALSE(node->enabled);
    inverse.update(*node, 0.0f);
    EXPECT_TRUE(node->enabled);
    ObjectDissolveController dissolve(constant(0.75f));
    dissolve.update(*node, 0.0f);
    EXPECT_FALSE(node->enabled);
}

TEST(ControllersTest, StartStopEnablesTheClosedInterval) {
    Ref<Node> node(new Group());
    StartStopController c(2.0f, 10.0f);
    struct {
        float time;
        bool enabled;
    } cases[] = {{1.9999f, false}, {2.0f, true}, {10.0f, true}, {10.0001f, false}};
    for (auto& k : cases) {
        c.update(*node, k.time);
        EXPECT_EQ(node->enabled, k.enabled) << k.time;
    }
}

TEST(ControllersTest, LastAttachedControllerDecidesEnabled) {
    Ref<Node> node(new Group());
    node->addController(Ref<Controller>(new ObjectDissolveController(constant(0.0f))));
    node->addController(Ref<Controller>(new StartStopController(5.0f, 6.0f)));
    // Dissolve 0 would enable the node, but the later interval 5 to 6 excludes time 0 and disables
    // it. The swapped order below ends enabled.
    node->update(0.0f);
    EXPECT_FALSE(node->enabled);
    Ref<Node> other(new Group());
    other->addController(Ref<Controller>(new StartStopController(5.0f, 6.0f)));
    other->addController(Ref<Controller>(new ObjectDissolveController(constant(0.0f))));
    other->update(0.0f);
    EXPECT_TRUE(other->enabled);
}

TEST(ControllersTest, ChannelControllersMapTheFilesAnglesOntoTheEngines) {
    Ref<Envelope> channels[9];
    // Distinct values expose a wrong index: position y must come from channel 1 (0.2) and scale z
    // from channel 8 (0.9).
    for (int i = 0; i < 9; ++i) channels[i] = constant(float(i + 1) * 0.1f);
    channels[3] = constant(0.0f);
    Ref<Node> node(new Group());
    PositionRotationController both(channels);
    both.update(*node, 0.0f);
    EXPECT_FLOAT_EQ(node->transform.position.y, 0.2f);
    EXPECT_FLOAT_EQ(node->transform.rotation.x, 0.0f);
    EXPECT_FLOAT_EQ(node->transform.rotation.y, -0.5f);
    ScaleController scale(channels);
    scale.update(*node, 0.0f);
    EXPECT_FLOAT_EQ(node->transform.scale.z, 0.9f);
    // Here channel 4 keeps its sign, and a zero channel 3 becomes half a turn on x.
    CameraController camera(channels);
    camera.update(*node, 0.0f);
    EXPECT_FLOAT_EQ(node->transform.rotation.x, 3.1415927f);
    EXPECT_FLOAT_EQ(node->transform.rotation.y, 0.5f);
    EXPECT_FLOAT_EQ(node->transform.rotation.z, 0.6f);
}

TEST(ControllersTest, ScrubbingBackwardsGivesTheSameTransform) {
    Ref<Envelope> channels[9];
    // The ramp rises 2 per unit of time, so x is 2 at time 1. Channels 1 and 2 stay null.
    channels[0] = ramp(0, 0, 4, 8);
    Ref<Node> node(new Group());
    node->transform.mode = TransformMode::Position;
    node->addController(Ref<Controller>(new PositionController(channels)));
    node->update(1.0f);
    Matrix4 atOne = node->transform.localMatrix;
    node->update(3.0f);
    node->update(1.0f);
    // Compared exactly, because a controller that accumulated between updates would not come back
    // to the same matrix.
    EXPECT_EQ(node->transform.localMatrix, atOne);
    EXPECT_FLOAT_EQ(node->transform.position.x, 2.0f);
}
