// The bell part: its two shake controllers, how it builds the twenty bell parts from the scene
// reader's items (controllers in order, parents linked, the layout it refuses), and, from the baked
// content, the load, the switch from pins to spheres at beat 192, a broken scene failing the load and
// frames of the part written to pictures/churchbells/.
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "demo/SharedResources.h"
#include "demo/Timeline.h"
#include "demo/parts/Churchbells.h"
#include "demo/parts/ChurchbellsControllers.h"
#include "effects/EffectsPicture.h"
#include "engine/animation/Controllers.h"
#include "engine/core/LoadReport.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/InstanceList.h"
#include "engine/scene/Model.h"
#include "render/GradientNoise.h"
#include "support/GlTestContext.h"
#include "support/LoadedPartFixture.h"

using namespace greyfern;
using namespace selvara;

namespace {

// A single key gives the same value at whatever time the shake controllers ask for, so a case can
// vary the amplitude and the time independently.
Ref<Envelope> constantEnvelope(float value) {
    Ref<Envelope> envelope(new Envelope);
    EnvelopeKey key;
    key.value = value;
    envelope->addKey(key);
    return envelope;
}

// A channel that the reader would count as animated: two keys.
Ref<Envelope> heldEnvelope(float value) {
    // Both keys carry the same value, since only the time of the reused key changes before the
    // second addKey. The channel therefore counts as animated although its value stands still.
    Ref<Envelope> envelope(new Envelope);
    EnvelopeKey key;
    key.value = value;
    envelope->addKey(key);
    key.time = 100.0f;
    envelope->addKey(key);
    return envelope;
}

}  // namespace

TEST(ChurchbellsShake, ControllersSetScaleAndAddOffsetsByEnvelopeAndTime) {
    // s = a (0.5 sin(6 pi t) + 0.5): t = 1/12 is the top of the wobble, t = 1/4 its bottom, t = 0 the middle.
    struct Case {
        const char* what;
        bool spike;
        float value;
        float time;
        Vector3 scale;
        float dz;
        float dHeading;
    };
    // Traced with a = 1 at the top, so s = 1: the ring's z scale is 1 + 0.25 s = 1.25, x and y are
    // 1 + 0.01 a = 1.01, and z moves by 3 a + s = 4. The spike scales evenly to 3 + 0.01 a and
    // turns its heading by 0.3 s. The half ring runs one whole beat later, which is three full
    // periods of the wobble.
    const Case cases[] = {
        {"ring at rest", false, 0.0f, 1.0f / 12.0f, {1, 1, 1}, 0.0f, 0.0f},
        {"ring full, top of the wobble", false, 1.0f, 1.0f / 12.0f, {1.01f, 1.01f, 1.25f}, 4.0f, 0.0f},
        {"ring full, middle", false, 1.0f, 0.0f, {1.01f, 1.01f, 1.125f}, 3.5f, 0.0f},
        {"ring full, bottom", false, 1.0f, 0.25f, {1.01f, 1.01f, 1.0f}, 3.0f, 0.0f},
        {"ring half, top", false, 0.5f, 1.0f / 12.0f + 1.0f, {1.005f, 1.005f, 1.125f}, 2.0f, 0.0f},
        // The build-time factor 3 is overwritten, not multiplied: still 3 at rest.
        {"spike at rest", true, 0.0f, 1.0f / 12.0f, {3, 3, 3}, 0.0f, 0.0f},
        {"spike full, top", true, 1.0f, 1.0f / 12.0f, {3.01f, 3.01f, 3.01f}, 4.0f, 0.3f},
        {"spike full, bottom", true, 1.0f, 0.25f, {3.01f, 3.01f, 3.01f}, 3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Group node;
        // Starting values other than zero tell adding from setting: position and heading must keep
        // them and grow by the offset, while the starting scale of 3 must vanish for the ring.
        node.transform.position = Vector3(1.0f, 2.0f, 5.0f);
        node.transform.rotation = Vector3(0.5f, 0.25f, 0.125f);
        node.transform.scale = Vector3(3.0f, 3.0f, 3.0f);
        if (c.spike)
            SpikeShakeController(constantEnvelope(c.value)).update(node, c.time);
        else
            RingShakeController(constantEnvelope(c.value)).update(node, c.time);
        EXPECT_NEAR(node.transform.scale.x, c.scale.x, 1e-5f);
        EXPECT_NEAR(node.transform.scale.y, c.scale.y, 1e-5f);
        EXPECT_NEAR(node.transform.scale.z, c.scale.z, 1e-5f);
        // Compared exactly because the controllers must not touch these components at all; z and
        // the heading go through arithmetic and get a tolerance.
        EXPECT_EQ(node.transform.position.x, 1.0f);
        EXPECT_EQ(node.transform.position.y, 2.0f);
        EXPECT_NEAR(node.transform.position.z, 5.0f + c.dz, 1e-5f);
        EXPECT_NEAR(node.transform.rotation.x, 0.5f + c.dHeading, 1e-5f);
        EXPECT_EQ(node.transform.rotation.y, 0.25f);
        EXPECT_EQ(node.transform.rotation.z, 0.125f);
    }
}

TEST(ChurchbellsShake, OffsetsPileUpUnlessTheAnimationRewritesThePositionFirst) {
    const Ref<Envelope> full = constantEnvelope(1.0f);
    const float t = 1.0f / 12.0f;  // offset 4 per update

    Group still;
    still.addController(Ref<Controller>(new SpikeShakeController(full)));
    // Nothing resets the node between updates, so three updates add up to 3 x 4 = 12 in z and 3 x
    // 0.3 = 0.9 in the heading.
    for (int i = 0; i < 3; ++i) still.update(t);
    EXPECT_NEAR(still.transform.position.z, 12.0f, 1e-4f);
    EXPECT_NEAR(still.transform.rotation.x, 0.9f, 1e-5f);

    // The last three entries stay empty: the controller used here needs the position and rotation
    // channels, not the scale.
    Ref<Envelope> channels[9] = {heldEnvelope(0.0f), heldEnvelope(0.0f), heldEnvelope(2.0f),
                                 heldEnvelope(0.0f), heldEnvelope(0.0f), heldEnvelope(0.0f)};
    Group animated;
    // The order of the controllers matters. The animation writes z = 2 first and the shake then
    // adds 4, so z is 6 after every update; the other way round the animation would wipe out the
    // shake.
    animated.addController(Ref<Controller>(new PositionRotationController(channels)));
    animated.addController(Ref<Controller>(new SpikeShakeController(full)));
    for (int i = 0; i < 3; ++i) animated.update(t);
    EXPECT_NEAR(animated.transform.position.z, 6.0f, 1e-5f);
    EXPECT_NEAR(animated.transform.rotation.x, 0.3f, 1e-5f);
}

namespace {

// Twenty object layers in the shape the part expects: bodies on the model, parts under them.
std::vector<SceneItem> bellItems() {
    std::vector<SceneItem> items(Churchbells::BellPartCount);
    for (int32_t i = 0; i < Churchbells::BellPartCount; ++i) {
        // Layer 1 makes every item a plain body, and with parentIndex left at its default each one
        // hangs directly on the model. Tests then change just the items they are about.
        items[size_t(i)].kind = SceneItemKind::ObjectLayer;
        items[size_t(i)].layer = 1;
        items[size_t(i)].name = "bell-1.lwo:" + std::to_string(i);
    }
    return items;
}

std::vector<MeshRange> bellRanges() {
    std::vector<MeshRange> ranges(6);
    // The leading number differs for each range, so comparing a node's range with one of these
    // shows which layer's geometry it received.
    for (int32_t r = 0; r < 6; ++r) ranges[size_t(r)] = {r * 30, 0, 30, 0, 100, 4};
    return ranges;
}

template <class T>
bool is(const Ref<Controller>& controller) {
    // typeid compares the exact type, so a class derived from T does not count as T. The null test
    // comes first because an empty reference has no object to inspect.
    return controller && typeid(*controller) == typeid(T);
}

// Follows the sibling chain from the first child, so the list has the order in which the children
// are linked. The pointers own nothing and last as long as the nodes do.
std::vector<Node*> children(const Node& parent) {
    std::vector<Node*> list;
    for (Node* child = parent.firstChild.get(); child; child = child->nextSibling.get()) list.push_back(child);
    return list;
}

}  // namespace

TEST(ChurchbellsParts, EachLayerGetsItsTransformAndControllersInOrder) {
    std::vector<SceneItem> items = bellItems();
    // 0: a hanging body, position and rotation animated, with a pivot.
    items[0].positionAnimated = items[0].rotationAnimated = true;
    items[0].channels[0] = heldEnvelope(1.5f);
    items[0].pivot = Vector3(0.0f, 2.0f, 0.0f);
    // 1: a crown below it, only rotation animated; its pivot is kept but not used.
    items[1] = items[0];
    items[1].layer = 2;
    items[1].parentIndex = 0;
    items[1].positionAnimated = false;
    // 2: a ring, position animated; 3: a spike crown, nothing animated.
    items[2].layer = 4;
    items[2].parentIndex = 0;
    items[2].positionAnimated = true;
    items[3].layer = 6;
    items[3].parentIndex = 0;
    // 4: a ring on the model: no pivot for rings.
    items[4].layer = 3;
    items[4].pivot = Vector3(1.0f, 1.0f, 1.0f);

    Ref<Churchbells> part(new Churchbells);
    // buildBellParts hands these envelopes to the shake controllers, so they are set by hand here,
    // where no data has been loaded.
    part->ringEnvelopes = {constantEnvelope(0.0f), constantEnvelope(0.0f), constantEnvelope(0.0f)};
    part->spikeEnvelope = constantEnvelope(0.0f);
    Ref<Node> model(new Group);
    const std::vector<MeshRange> ranges = bellRanges();
    ASSERT_TRUE(part->buildBellParts(items, ranges, model));
    ASSERT_EQ(part->bellParts.size(), 20u);

    // Items that do not fit, or a layer without a range, build nothing instead of reading past the
    // end of either list.
    {
        // The good list is copied so that it can still be used for the rebuild at the end of this
        // block.
        std::vector<SceneItem> bad = items;
        bad[3].parentIndex = 40;
        Ref<Node> other(new Group);
        EXPECT_FALSE(part->buildBellParts(bad, ranges, other));
        // A refused build also clears what the successful one before it had left, so callers never
        // see parts of an older layout.
        EXPECT_TRUE(part->bellParts.empty());
        EXPECT_FALSE(part->buildBellParts(std::vector<SceneItem>(items.begin(), items.begin() + 5), ranges, other));
        // Two ranges cover layers 1 and 2, while items 2, 3 and 4 ask for layers 4, 6 and 3.
        EXPECT_FALSE(part->buildBellParts(items, std::span<const MeshRange>(ranges).first(2), other));
        EXPECT_EQ(other->firstChild, nullptr);
        // The refused builds emptied bellParts, so the parts are built once more for the checks
        // below. The assignment inside the call gives them a fresh model without the children of
        // the first build.
        ASSERT_TRUE(part->buildBellParts(items, ranges, model = Ref<Node>(new Group)));
    }

    struct Expected {
        int32_t item;
        uint32_t mode;
        int32_t range;
        Vector3 scale;
        std::vector<bool (*)(const Ref<Controller>&)> controllers;
    };
    using namespace TransformMode;
    // The range is the layer minus one. Layer 1 gets the pivot even without animation (item 5),
    // layer 2 does not, and the ring and spike layers take a scale because their shakes write one.
    // A rotation bit appears where the rotation is animated, and the StartStopController comes
    // last in every row.
    const Expected expected[] = {
        {0, Position | Rotation | Pivot, 0, {1, 1, 1}, {is<PositionRotationController>, is<StartStopController>}},
        {1, Position | Rotation, 1, {1, 1, 1}, {is<RotationController>, is<StartStopController>}},
        {2, Position | Scale, 3, {1, 1, 1},
         {is<PositionController>, is<RingShakeController>, is<StartStopController>}},
        {3, Position | Scale, 5, {3, 3, 3}, {is<SpikeShakeController>, is<StartStopController>}},
        {4, Position | Scale, 2, {1, 1, 1}, {is<RingShakeController>, is<StartStopController>}},
        {5, Position | Pivot, 0, {1, 1, 1}, {is<StartStopController>}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.item);
        const Node& node = *part->bellParts[size_t(e.item)];
        EXPECT_EQ(node.transform.mode, e.mode);
        EXPECT_EQ(node.mask, 1u);
        EXPECT_EQ(static_cast<const SubModel&>(node).range, ranges[size_t(e.range)]);
        EXPECT_EQ(node.transform.scale.x, e.scale.x);
        EXPECT_EQ(node.transform.scale.z, e.scale.z);
        // Fatal on purpose: with a shorter list the loop on the next line would index past its
        // end.
        ASSERT_EQ(node.controllers.size(), e.controllers.size());
        for (size_t c = 0; c < e.controllers.size(); ++c) EXPECT_TRUE(e.controllers[c](node.controllers[c])) << c;
    }
    // No update has run yet, so this value was written by the build itself from the position
    // channel.
    EXPECT_EQ(part->bellParts[0]->transform.position.x, 1.5f);
    EXPECT_EQ(part->bellParts[0]->transform.pivot.y, 2.0f);
    EXPECT_EQ(part->bellParts[1]->transform.pivot.y, 2.0f);

    // Ring-shake envelopes follow the layer: layer 4 shakes with the second one.
    EXPECT_EQ(static_cast<RingShakeController&>(*part->bellParts[2]->controllers[1]).envelope.get(),
              part->ringEnvelopes[1].get());
    // Layer 3 uses envelope 0 and layer 4 envelope 1. Item 4 has no animation controller in front,
    // so its shake sits at index 0 instead of 1.
    EXPECT_EQ(static_cast<RingShakeController&>(*part->bellParts[4]->controllers[0]).envelope.get(),
              part->ringEnvelopes[0].get());

    // Items 0-18 are captured from the pins on, the halos (layer 6) until the spheres come, the bells
    // through the spheres; item 19 with the spheres only; both ends inclusive.
    for (int32_t i = 0; i < Churchbells::SphereItem; ++i) {
        const auto& pins = static_cast<StartStopController&>(*part->bellParts[size_t(i)]->controllers.back());
        EXPECT_EQ(pins.startTime, 128.0f) << i;
        EXPECT_EQ(pins.endTime, items[size_t(i)].layer == Churchbells::SpikeLayer ? 192.0f : 400.0f) << i;
    }
    const auto& spheres = static_cast<StartStopController&>(*part->bellParts[19]->controllers.back());
    EXPECT_EQ(spheres.startTime, 192.0f);
    EXPECT_EQ(spheres.endTime, 400.0f);
}

TEST(ChurchbellsParts, APartBecomesItsParentsFirstChildOrFollowsTheFirstChild) {
    std::vector<SceneItem> items = bellItems();
    // Item 5 hangs below item 12, which comes later in the file; items 6-8 below item 5.
    items[5].parentIndex = 12;
    // Both directions are covered: item 5 waits for a parent with a higher index, while 6 to 8
    // refer back to a lower one. Linking therefore has to wait until the node of every item
    // exists.
    for (int32_t i : {6, 7, 8}) items[size_t(i)].parentIndex = 5;
    Ref<Churchbells> part(new Churchbells);
    part->ringEnvelopes = {constantEnvelope(0.0f), constantEnvelope(0.0f), constantEnvelope(0.0f)};
    part->spikeEnvelope = constantEnvelope(0.0f);
    Ref<Node> model(new Group);
    part->buildBellParts(items, bellRanges(), model);
    const auto& parts = part->bellParts;

    // The first linked stays first; each later one goes straight after it, so they run in reverse.
    std::vector<Node*> top = children(*model);
    // Four of the twenty parts hang below others, which leaves 16 on the model. The assertion is
    // fatal because the lines below index into the list.
    ASSERT_EQ(top.size(), 16u);
    EXPECT_EQ(top[0], parts[0].get());
    EXPECT_EQ(top[1], parts[19].get());
    EXPECT_EQ(top[2], parts[18].get());
    EXPECT_EQ(top.back(), parts[1].get());
    EXPECT_EQ(children(*parts[12]), std::vector<Node*>{parts[5].get()});
    // Traced: 6 becomes the first child, 7 goes in right after it, then 8 goes in right after 6 as
    // well and pushes 7 back, which gives 6, 8, 7.
    EXPECT_EQ(children(*parts[5]), (std::vector<Node*>{parts[6].get(), parts[8].get(), parts[7].get()}));
    for (Node* child : children(*parts[5])) EXPECT_EQ(child->parent.get(), parts[5].get());
    EXPECT_EQ(parts[12]->parent.get(), model.get());

    Scene scene;
    scene.root = model;
}

TEST(ChurchbellsParts, ALayoutThePartCannotBuildIsNamed) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<SceneItem>&);
        const char* mentions;
    };
    // Valid layers run from 1 to 6, and a parent must be one of the twenty parts or the model. In
    // a cycle the item with the lowest index is named, so 2 and 9 report item 2 and the ring of 0,
    // 1 and 2 reports item 0, not its child 3.
    const Case cases[] = {
        {"nineteen items", [](std::vector<SceneItem>& items) { items.pop_back(); }, "holds 19 items"},
        {"layer 0", [](std::vector<SceneItem>& items) { items[3].layer = 0; }, "item 3"},
        {"layer 7", [](std::vector<SceneItem>& items) { items[19].layer = 7; }, "item 19"},
        {"a camera first", [](std::vector<SceneItem>& items) { items[0] = SceneItem{}; }, "item 0"},
        {"parent 20", [](std::vector<SceneItem>& items) { items[4].parentIndex = 20; }, "item 4"},
        {"parent -2", [](std::vector<SceneItem>& items) { items[4].parentIndex = -2; }, "item 4"},
        {"its own parent", [](std::vector<SceneItem>& items) { items[7].parentIndex = 7; }, "item 7"},
        {"two parents of each other",
         [](std::vector<SceneItem>& items) {
             items[2].parentIndex = 9;
             items[9].parentIndex = 2;
         },
         "item 2"},
        {"a child of a cycle",
         [](std::vector<SceneItem>& items) {
             items[0].parentIndex = 1;
             items[1].parentIndex = 2;
             items[2].parentIndex = 0;
             items[3].parentIndex = 0;
         },
         "item 0"},
    };
    // An empty string means the layout is accepted.
    EXPECT_EQ(Churchbells::bellLayoutProblem(bellItems()), "");
    std::vector<SceneItem> longer = bellItems();
    longer.resize(25);
    // 19 is the highest parent a bell part may have. The five added items keep their defaults and
    // would be refused among the first twenty.
    longer[12].parentIndex = 19;
    EXPECT_EQ(Churchbells::bellLayoutProblem(longer), "") << "items after the twentieth are not bell parts";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SceneItem> items = bellItems();
        c.spoil(items);
        const std::string problem = Churchbells::bellLayoutProblem(items);
        EXPECT_NE(problem.find(c.mentions), std::string::npos) << problem;
    }
}

TEST(ChurchbellsPins, CellsInViewAreListedOnceEachAndSplitByTheirWidthOnScreen) {
    // A board seen straight on from `eye` (grid units) with a lens of `fov` degrees at 1.6:1. One grid
    // unit at unit distance is 384 pixels wide at 640 x 400 through the part's 55-degree lens, 1037 at
    // 1920 x 1080: the same view puts the same cells among the far ones at either size only when their
    // width in pixels says so.
    struct Case {
        const char* what;
        Vector3 eye;
        float fov;
        float pixelsAtUnit;
        bool wholeGridInView;
    };
    const int32_t width = 128, height = 80;
    const float farPixels = Churchbells::FarCellPixels;
    // Straight ahead at 80 units one grid unit covers 384 / 80 = 4.8 pixels in the first case and
    // 1037 / 80, about 13, in the second. At 60 units it covers 6.4, enough for the middle to
    // count as near while the corners fall below the limit.
    for (const Case& c : {Case{"640 x 400 from the part's distance: all far", {0.0f, 0.0f, 80.0f}, 100.0f, 384.0f, true},
                          Case{"1920 x 1080, same view: all near", {0.0f, 0.0f, 80.0f}, 100.0f, 1037.0f, true},
                          Case{"nearer, off centre: centre near, corners far", {-10.0f, 5.0f, 60.0f}, 120.0f, 384.0f, true},
                          Case{"close over the left: the right is out of view", {-30.0f, 0.0f, 15.0f}, 55.0f, 384.0f, false}}) {
        SCOPED_TRACE(c.what);
        // The board lies in the plane z = 0 and the camera looks down -z without turning, so the
        // view matrix is just a move by the negative eye position.
        const Matrix4 view = Matrix4::translation(Vector3(-c.eye.x, -c.eye.y, -c.eye.z));
        const Frustum frustum = Frustum::fromClipMatrix(perspective(c.fov, 1.6f, 1.0f, 256.0f) * view);
        InstanceList near, far;
        // Room for the whole grid in both lists, as one view may put every cell into a single
        // list.
        ASSERT_TRUE(near.reserve(width * height));
        ASSERT_TRUE(far.reserve(width * height));
        Churchbells::listPins(width, height, c.eye, c.pixelsAtUnit, farPixels, frustum, near, far);
        std::vector<int> listed(size_t(width * height), 0);
        // Wrong cells are counted and checked once after the loop, which keeps a broken rule from
        // printing thousands of failures.
        int32_t wrongSize = 0;
        for (const InstanceList* list : {&near, &far}) {
            for (int32_t i = 0; i < list->size(); ++i) {
                const int32_t cell = list->record(i);
                ++listed[size_t(cell)];
                // A record is the cell's index, row times width plus column. The half shifts to
                // the cell's centre and the grid is centred on the origin: column 0 of 128 lies at
                // -63.5 spacings, column 127 at +63.5.
                const float x = (float(cell % width) + 0.5f - 0.5f * width) * Churchbells::PinSpacing;
                const float y = (float(cell / width) + 0.5f - 0.5f * height) * Churchbells::PinSpacing;
                // The full distance from the eye to the cell's centre, not the depth along the
                // view axis, so cells towards the edge of the screen count as smaller.
                const float distance = std::sqrt((x - c.eye.x) * (x - c.eye.x) + (y - c.eye.y) * (y - c.eye.y) + c.eye.z * c.eye.z);
                const float pixels = Churchbells::PinSpacing * c.pixelsAtUnit / distance;
                // Allow for rounding right at the threshold.
                if ((list == &far) != (pixels <= farPixels) && std::fabs(pixels - farPixels) > 1e-3f) ++wrongSize;
            }
        }
        EXPECT_EQ(wrongSize, 0);
        // A maximum of 1 says that no cell was listed twice, neither within one list nor across
        // both.
        EXPECT_EQ(*std::max_element(listed.begin(), listed.end()), 1);
        const int32_t inView = near.size() + far.size();
        if (c.wholeGridInView) {
            EXPECT_EQ(inView, width * height);
        } else {
            // The column right below the eye is found by undoing the centring: the eye's x in
            // spacings plus half the width. That cell has to be listed, while the last cell of the
            // same row must be culled.
            const int32_t underEye = (height / 2) * width + int32_t(c.eye.x / Churchbells::PinSpacing + 0.5f * width);
            EXPECT_EQ(listed[size_t(underEye)], 1);
            EXPECT_EQ(listed[size_t((height / 2) * width + width - 1)], 0);
            EXPECT_LT(inView, width * height / 2);
        }
        // The three conditions below pick out cases by their numbers: the far view at the small
        // size, the large size, and the nearer view, which has to fill both lists.
        if (c.pixelsAtUnit < 1000.0f && c.eye.z >= 80.0f) {
            EXPECT_EQ(near.size(), 0);
        }
        if (c.pixelsAtUnit > 1000.0f) {
            EXPECT_EQ(far.size(), 0);
        }
        if (c.eye.z == 60.0f) {
            EXPECT_GT(near.size(), 0);
            EXPECT_GT(far.size(), 0);
        }
    }
}

namespace {

constexpr const char* SceneFile = "data/scenes/kirkeklokker.lws";
constexpr const char* DataFile = "data/Churchbells.dat";

// The show's shared resources at 640 x 400 from the baked data beside the tests, and the part on top
// of them; frames are drawn through the part's own render into the window's back buffer.
class ChurchbellsShowTest : public selvara::test::LoadedPart<Churchbells> {
protected:
    // Runs once per suite. The broken-scene fixture derived from this class forms a suite of its
    // own, so the part is loaded again for it.
    static void SetUpTestSuite() {
        loadPart({SceneFile, DataFile},
                 {"deferred/geometry_dot3", "pincushion/pincushion_coord", "pincushion/pincushion",
                  "pincushion/spheres"});
    }
};

}  // namespace

TEST_F(ChurchbellsShowTest, TheBakedSceneHoldsTheBellLayoutAndTheGridsAreOnePinPerTexel) {
    // Reads the scene a second time and independently of the loaded part, so the checks on the
    // layout do not depend on what the part made of it.
    LightwaveSceneLoader reader(140.0f);
    ASSERT_TRUE(reader.load(SceneFile));
    EXPECT_EQ(Churchbells::bellLayoutProblem(reader.sceneItems()), "");
    int32_t bodies = 0;
    for (int32_t i = 0; i < Churchbells::BellPartCount; ++i) {
        const SceneItem& item = reader.sceneItems()[size_t(i)];
        EXPECT_EQ(item.kind, SceneItemKind::ObjectLayer) << i;
        // Every shaken part has its position rewritten by its animation, so the shakes never pile up.
        if (item.layer >= Churchbells::FirstRingLayer) {
            EXPECT_TRUE(item.positionAnimated) << i;
        }
        // The spike shake also adds to the heading, so its rotation needs an animation that
        // rewrites it on every update, just as the position does.
        if (item.layer == Churchbells::SpikeLayer) {
            EXPECT_TRUE(item.rotationAnimated) << i;
        }
        bodies += item.layer == 1;
    }
    EXPECT_EQ(reader.sceneItems()[Churchbells::SphereItem].layer, 1);
    // One body is the bell of the spheres, item 19, which leaves at least one more for the pins.
    EXPECT_GE(bodies, 2);

    EXPECT_EQ(part->bellParts.size(), 20u);
    EXPECT_GE(part->cameras.size(), 2u);
    ASSERT_TRUE(part->pincushionCamera);
    EXPECT_EQ(part->pincushionCamera->transform.position.z, 20.0f);
    EXPECT_EQ(part->composite->cameraRange[0], 1.0f);
    EXPECT_EQ(part->composite->cameraRange[3], -256.0f);
    for (const Ref<ProgramNode>& grid : {part->pinProgramNode, part->sphereProgramNode}) {
        // The draw sits three levels below the program node. Drawing a frame may set its instance
        // count to the length of a cell list, so the full grid expected here is the count from the
        // load.
        const Node* instances = grid->firstChild->firstChild->firstChild.get();
        EXPECT_EQ(static_cast<const InstancedSubModel*>(instances)->instanceCount,
                  part->pincushion->width * part->pincushion->height);
        float texelSize[4] = {};
        const UniformInfo* uniform = grid->program->findUniform("pincushion_texel_size");
        // The assertion guards the use of uniform->location below; a uniform the shader does not
        // use is dropped by the linker and would not be found.
        ASSERT_TRUE(uniform);
        // Reads the value back from the program itself, which shows that it was really uploaded
        // and not just kept in a member.
        glGetUniformfv(grid->program->name, uniform->location, texelSize);
        EXPECT_EQ(texelSize[0], part->pincushion->widthF);
        EXPECT_EQ(texelSize[1], part->pincushion->heightF);
        EXPECT_EQ(texelSize[3], part->pincushion->invHeight);
    }
}

TEST_F(ChurchbellsShowTest, SpheresReplaceThePinsAtBeat192WithBothDrawnOnTheBeatAndKeepTheThreeBells) {
    struct Case {
        float beat;
        bool pins;
        bool spheres;
    };
    LightwaveSceneLoader reader(140.0f);
    ASSERT_TRUE(reader.load(SceneFile));
    const std::vector<SceneItem>& items = reader.sceneItems();
    // Both windows include beat 192, so on that one beat pins and spheres are enabled together; a
    // hundredth of a beat to either side leaves one of them.
    for (const Case& c : {Case{191.99f, true, false}, Case{192.0f, true, true}, Case{192.01f, false, true}}) {
        SCOPED_TRACE(c.beat);
        part->update(c.beat, 0.0f);
        EXPECT_EQ(part->pinProgramNode->enabled, c.pins);
        EXPECT_EQ(part->sphereProgramNode->enabled, c.spheres);
        for (int32_t i = 0; i < Churchbells::BellPartCount; ++i) {
            // The halos of spikes leave with the pins; the three bells stay for the spheres.
            const bool halo = items[size_t(i)].layer == Churchbells::SpikeLayer;
            // Item 19 follows the spheres and the halos follow the pins. The remaining bells show
            // with either, so they stay on through the change at 192.
            const bool expected = i >= Churchbells::SphereItem ? c.spheres : halo ? c.pins : c.pins || c.spheres;
            EXPECT_EQ(part->bellParts[size_t(i)]->enabled, expected) << i;
        }
    }
}

TEST_F(ChurchbellsShowTest, TheCaptureIsTheBellsInReliefFromTheFixedCameraWhicheverCameraIsOn) {
    frame(140.0f);
    const std::vector<float> pins = pinTexels();
    const int32_t w = part->pincushion->width, h = part->pincushion->height;
    size_t covered = 0, raised = 0;
    float highest = 0.0f;
    // Each texel holds four floats: the height, two components of the normal and the coverage,
    // hence the step of 4. Adding the comparison results counts the texels that pass.
    for (size_t t = 0; t < pins.size(); t += 4) {
        covered += pins[t + 3] > 0.5f;
        raised += pins[t] > 0.0f;
        highest = std::max(highest, pins[t]);
        // Unit normals facing the camera.
        if (pins[t + 3] > 0.5f) {
            // Two components of a unit normal cannot have squares adding up to more than 1; the
            // extra 0.001 allows for the precision of the stored values.
            EXPECT_LE(pins[t + 1] * pins[t + 1] + pins[t + 2] * pins[t + 2], 1.001f);
        }
    }
    // Bells fill a good part of the grid but not all of it; the corners are empty.
    EXPECT_GT(covered, size_t(w * h) / 10);
    EXPECT_LT(covered, size_t(w * h) * 3 / 4);
    EXPECT_GT(raised, covered / 2);
    EXPECT_GT(highest, 4.0f);
    // Index 3 is the coverage of the first texel and the last float that of the last one, so these
    // are two opposite corners of the grid.
    EXPECT_EQ(pins[3], 0.0f);
    EXPECT_EQ(pins[pins.size() - 1], 0.0f);
    // The capture camera does not follow the cuts: the same beat seen through another camera.
    part->update(140.0f, 0.0f);
    // The camera is swapped after the update and before the render, which is why this frame is
    // drawn step by step and not through frame().
    part->currentCamera = part->cameras.back();
    device->resetState();
    part->render(*device, 140.0f, 0.0f);
    device->resetState();
    // Compared exactly: the same beat seen by the same capture camera has to give identical
    // texels.
    EXPECT_EQ(pinTexels(), pins);

    // The spheres' single bell, and a shake moves the relief.
    frame(200.0f);
    const std::vector<float> spheres = pinTexels();
    size_t sphereCovered = 0;
    // Starts at 3 and steps by 4, so the loop reads nothing but the coverage of each texel.
    for (size_t t = 3; t < spheres.size(); t += 4) sphereCovered += spheres[t] > 0.5f;
    EXPECT_GT(sphereCovered, size_t(w * h) / 40);
    EXPECT_NE(sphereCovered, covered);
    frame(208.0f);
    const std::vector<float> strike = pinTexels();
    // One and a half beats after the first capture the shake has moved on, so at least one texel
    // must differ.
    frame(209.5f);
    EXPECT_NE(pinTexels(), strike);
}

TEST_F(ChurchbellsShowTest, AFrameDrawsEachGridsCellsInViewFromItsListsWithTheFarShapesWhereCellsAreSmall) {
    // At 640 x 400 the part's cameras keep nearly every cell under FarCellPixels wide.
    const Ref<Mesh>& mesh = MeshRegistry::get("pincushion_box-1.rmsh");
    // The draws below use ranges 0 and 1 for the near pin and sphere and 4 and 5 for the far ones,
    // so fewer than six ranges would make the indexing fail.
    ASSERT_TRUE(mesh && mesh->rangeCount() >= 6);
    const int32_t cells = part->pincushion->width * part->pincushion->height;
    // One beat on either side of the change at 192: 140 draws the pins, 200 the spheres.
    for (float beat : {140.0f, 200.0f}) {
        SCOPED_TRACE(beat);
        frame(beat);
        EXPECT_GT(part->farPins.size(), part->nearPins.size());
        EXPECT_LE(part->nearPins.size() + part->farPins.size(), cells);
        // The cameras see more than half of the grid, so an empty or badly culled list cannot pass
        // on the comparison of near and far alone.
        EXPECT_GT(part->nearPins.size() + part->farPins.size(), cells / 2);
        const bool spheres = beat > Churchbells::SphereStart;
        const Ref<ProgramNode>& grid = spheres ? part->sphereProgramNode : part->pinProgramNode;
        // Under the program's first child there are two sampler nodes, the near one first and the
        // far one as its sibling, each with its draw as first child.
        const Node* nearSamplers = grid->firstChild->firstChild.get();
        ASSERT_TRUE(nearSamplers && nearSamplers->nextSibling);
        const auto* nearDraw = static_cast<const InstancedSubModel*>(nearSamplers->firstChild.get());
        const auto* farDraw = static_cast<const InstancedSubModel*>(nearSamplers->nextSibling->firstChild.get());
        EXPECT_EQ(nearDraw->range.firstIndex, mesh->ranges[spheres ? 1 : 0].firstIndex);
        EXPECT_EQ(farDraw->range.firstIndex, mesh->ranges[spheres ? 5 : 4].firstIndex);
        EXPECT_TRUE(farDraw->enabled);
        EXPECT_EQ(farDraw->instanceCount, part->farPins.size());
        // With no near cells the draw is switched off and its instance count is not looked at. The
        // far draw needs no such condition, as the far list was shown above to be the longer one.
        EXPECT_EQ(nearDraw->enabled, part->nearPins.size() > 0);
        if (nearDraw->enabled) {
            EXPECT_EQ(nearDraw->instanceCount, part->nearPins.size());
        }
    }
}

TEST_F(ChurchbellsShowTest, FramesOfThePartAreLitAndDifferFromEachOther) {
    // Empty at the start, so the first picture passes the comparison trivially; after that each
    // frame is compared with the one before it.
    std::vector<uint8_t> previous;
    for (float beat : {140.0f, 176.0f, 200.0f, 220.0f}) {
        SCOPED_TRACE(beat);
        std::vector<uint8_t> pixels = frame(beat);
        selvara::test::writePng("pictures/churchbells/beat-" + std::to_string(int(beat)) + ".png", Width, Height,
                                pixels);
        EXPECT_GT(meanLuminance(pixels), 12.0);
        EXPECT_NE(pixels, previous);
        previous = std::move(pixels);
    }
    // The same beat draws the same picture.
    EXPECT_EQ(frame(176.0f), frame(176.0f));
}

namespace {

class ChurchbellsBrokenSceneTest : public ChurchbellsShowTest {
protected:
    void SetUp() override {
        ChurchbellsShowTest::SetUp();
        // The process id in the name keeps two test runs on the same machine from writing into and
        // deleting each other's directory.
        directory = std::filesystem::temp_directory_path() / ("churchbells_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(directory);
        // Read and written in binary mode, so nothing but the replaced text differs from the baked
        // scene, line ends included.
        std::ifstream in(SceneFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        scene = text.str();
    }
    void TearDown() override {
        std::error_code error;
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not turn into a test failure.
        std::filesystem::remove_all(directory, error);
    }

    // The baked scene with the first occurrence of `from` replaced by `to`.
    std::string spoiled(const std::string& name, const std::string& from, const std::string& to) {
        // Works on a copy, so each spoiled scene carries exactly one change.
        std::string text = scene;
        const size_t at = text.find(from);
        // EXPECT instead of ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a string. The condition below keeps replace() from
        // being called with npos, which would throw.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        const std::string path = (directory / name).string();
        // The stream is a temporary, so the file is complete and closed before its path is
        // returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path directory;
    std::string scene;
};

}  // namespace

TEST_F(ChurchbellsBrokenSceneTest, ASceneBreakingTheBellLayoutFailsTheLoadWithAReason) {
    struct Case {
        const char* what;
        std::string path;
    };
    // In ParentItem the digits after the leading 1 number the item: 10000000 is item 0, 10000001
    // the child itself, and 10000063 lies beyond the twenty parts. The blank after
    // "LoadObjectLayer 2" keeps longer layer numbers from matching. The null object stays in the
    // list as an item, so the indices after it do not move.
    const Case cases[] = {
        {"layer 7", spoiled("layer.lws", "LoadObjectLayer 2 ", "LoadObjectLayer 7 ")},
        {"parent out of range", spoiled("parent.lws", "ParentItem 10000000", "ParentItem 10000063")},
        {"its own parent", spoiled("self.lws", "ParentItem 10000000", "ParentItem 10000001")},
        {"a bell part turned into a null object", spoiled("null.lws", "LoadObjectLayer 1 objects/bell-1.lwo",
                                                          "AddNullObject bell")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the problems of the previous case, since the check below reads the first entry.
        LoadReport::clear();
        Ref<Churchbells> broken(new Churchbells);
        // Has to be set before loadParts(), which is where the part reads its scene.
        broken->sceneFile = c.path;
        // The timeline stops the show's loading, which then says "Failed to load demo".
        registerPart("Churchbells", broken, 128.0f, 224.0f);
        EXPECT_FALSE(loadParts());
        // Takes the broken part off the timeline before the fatal assertion, so neither the next
        // case nor a later test finds it there.
        unloadParts();
        ASSERT_FALSE(LoadReport::problems().empty());
        const std::string& problem = LoadReport::problems().front();
        // A position of 0 means the message begins with the file's path followed by the item, so
        // the reason names both the scene and the place in it.
        EXPECT_EQ(problem.find(c.path + ": item "), 0u) << problem;
    }
    LoadReport::clear();
}
