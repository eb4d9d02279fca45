// The spike room: the box block's envelopes, controllers and rings, the scene layout the part relies
// on, the glow fade's colours, and the part loaded from the baked data: which objects stand in the
// room or in the pins at which beat, frames of it in pictures/spikeroom/, a frame that allocates
// nothing, and broken files that fail the load.
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/SharedResources.h"
#include "demo/Timeline.h"
#include "demo/parts/SpikeRoom.h"
#include "demo/parts/SpikeRoomControllers.h"
#include "demo/parts/SpikeRoomLayout.h"
#include "effects/EffectsPicture.h"
#include "engine/core/LoadReport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/InstanceList.h"
#include "engine/scene/StateNodes.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "render/GlowEngine.h"
#include "render/GradientNoise.h"
#include "render/LightStreaksEngine.h"
#include "support/AllocationCounter.h"
#include "support/GlTestContext.h"
#include "support/LoadedPartFixture.h"

using namespace greyfern;
using namespace selvara;
using namespace selvara::SpikeRoomLayout;

namespace {

const BoxController& boxController(const Node& node) {
    for (const Ref<Controller>& controller : node.controllers)
        if (auto* box = dynamic_cast<const BoxController*>(controller.get())) return *box;
    ADD_FAILURE() << "no box controller";
    static BoxController none(Ref<Envelope>(new Envelope), false, 0.0f);
    return none;
}

// A box handled third by an op: its envelope is box 2's.
Ref<Node> thirdBox(BoxScaleOp& op) {
    SceneItem item;
    Ref<Node> box;
    for (int i = 0; i < 3; ++i) {
        box = new Group;
        op.apply(box, item);
    }
    return box;
}

}  // namespace

TEST(SpikeRoomBoxes, BoxTwoRisesOnItsThreeStepsAndFallsBackOverHalfABeat) {
    BoxScaleOp op(true, 0.0f, 1.0f);
    Ref<Node> box = thirdBox(op);
    EXPECT_EQ(op.count, 3);
    EXPECT_TRUE(box->transform.mode & TransformMode::Scale);
    const Envelope& envelope = *boxController(*box).envelope;
    EXPECT_EQ(envelope.preBehavior, EnvelopeBehavior::Constant);
    EXPECT_EQ(envelope.postBehavior, EnvelopeBehavior::Repeat);

    // Steps 2, 4 and 6 read box 2: value 1 at 289, 290 and 291, falling linearly to 0 half a beat
    // later; every other key holds.
    const std::vector<EnvelopeKey>& keys = envelope.allKeys();
    ASSERT_EQ(keys.size(), 17u);
    for (size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(keys[i].time, 288.0f + 0.5f * float(i));
        const bool raised = i == 2 || i == 4 || i == 6;
        const bool falling = i == 3 || i == 5 || i == 7;
        EXPECT_EQ(keys[i].value, raised ? 1.0f : 0.0f);
        EXPECT_EQ(keys[i].shape, falling ? EnvelopeShape::Linear : EnvelopeShape::Stepped);
    }
    EXPECT_EQ(keys[16].time, 296.0f);
    EXPECT_EQ(keys[16].value, 0.0f);
    EXPECT_EQ(keys[16].shape, EnvelopeShape::Linear);

    struct Case {
        float beat;
        float value;
    };
    // After 296 the phrase repeats.
    const Case cases[] = {{287.0f, 0.0f}, {288.5f, 0.0f}, {289.0f, 1.0f}, {289.25f, 0.5f}, {289.5f, 0.0f},
                          {290.4f, 0.2f}, {292.0f, 0.0f}, {297.25f, 0.5f}, {313.0f, 1.0f}, {305.25f, 0.5f}};
    for (const Case& c : cases) EXPECT_NEAR(envelope.evaluate(c.beat), c.value, 1e-4f) << c.beat;
}

TEST(SpikeRoomBoxes, ARaisedBoxLeavesTheRoomForThePinsAndStandsTwiceAsHigh) {
    struct Case {
        float beat;
        float scaleY;
        bool inRoom;
    };
    const Case cases[] = {{288.5f, 1.0f, true}, {289.0f, 2.0f, false}, {289.25f, 1.5f, false}, {289.5f, 1.0f, true}};
    BoxScaleOp roomOp(false, 0.0f, 1.0f), pinOp(true, 0.0f, 1.0f);
    Ref<Node> room = thirdBox(roomOp), pins = thirdBox(pinOp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beat);
        room->update(c.beat);
        pins->update(c.beat);
        EXPECT_NEAR(room->transform.scale.y, c.scaleY, 1e-5f);
        EXPECT_NEAR(pins->transform.scale.y, c.scaleY, 1e-5f);
        EXPECT_EQ(room->enabled, c.inRoom);
        EXPECT_EQ(pins->enabled, !c.inRoom);
    }
}

TEST(SpikeRoomBoxes, EveryRingRepeatsItsPatternEveryPhraseStartingLater) {
    for (int k = 1; k <= BoxRingsPerSide; ++k) {
        BoxScaleOp op(true, float(k) / 1.5f, 1.0f - float(k) * 0.225f);
        for (int box = 0; box < 7; ++box) {
            SCOPED_TRACE(testing::Message() << "ring " << k << " box " << box);
            Ref<Envelope> envelope = op.boxEnvelope(box);
            const float first = 288.0f + float(k) / 1.5f;
            EXPECT_FLOAT_EQ(envelope->firstKey()->time, first);
            EXPECT_FLOAT_EQ(envelope->lastKey()->time, first + 8.0f);
            // Raised on its own steps of the pattern and falling back over the half beat, in every
            // phrase through the block's span (sampled a fifth into each step).
            for (size_t step = 0; step < BoxPattern.size(); ++step) {
                const float value = BoxPattern[step] == box ? 0.8f * op.height : 0.0f;
                for (float phrase : {0.0f, 8.0f, 16.0f, 24.0f})
                    EXPECT_NEAR(envelope->evaluate(first + phrase + 0.5f * float(step) + 0.1f), value, 1e-4f);
            }
        }
    }
}

namespace {

// A scene of `count` null items with the box columns at 73-79 as object layers 1-7 in a row along x
// (z = -1). Items 1-5 carry two position keys on X, Y and Z when `keyed`, except that channel
// `unkeyedChannel` of item `unkeyedItem` has none.
std::string sceneText(int count, bool keyed = true, int unkeyedItem = -1, int unkeyedChannel = 0) {
    std::ostringstream out;
    out << "LWSC\n3\n";
    auto envelope = [&](float value, int keys) {
        out << "{ Envelope\n  " << keys << "\n";
        for (int k = 0; k < keys; ++k) out << "  Key " << value << " " << 10 * k << " 3 0 0 0 0 0 0 0\n";
        out << "  Behaviors 1 1\n}\n";
    };
    for (int i = 0; i < count; ++i) {
        const bool column = i >= FirstBoxItem && i < FirstBoxItem + 7;
        if (column)
            out << "LoadObjectLayer " << (i - FirstBoxItem + 1) << " Objects/pselvara1.lwo\n";
        else
            out << "AddNullObject item" << i << "\n";
        out << "NumChannels 9\n";
        for (int c = 0; c < 9; ++c) {
            out << "Channel " << c << "\n";
            const bool path = i >= 1 && i <= 5 && c < 3;
            if (path && (!keyed || (i == unkeyedItem && c == unkeyedChannel)))
                envelope(0.0f, 0);
            else if (path)
                envelope(0.0f, 2);
            else if (column && c < 3)
                envelope(c == 0 ? 2.0f * float(i - FirstBoxItem) - 6.0f : (c == 2 ? -1.0f : 0.0f), 1);
            else
                envelope(c >= 6 ? 1.0f : 0.0f, 1);
        }
    }
    return out.str();
}

Ref<LightwaveSceneLoader> readScene(const std::string& text) {
    Ref<LightwaveSceneLoader> reader(new LightwaveSceneLoader(140.0f));
    std::istringstream in(text);
    EXPECT_TRUE(reader->load(in));
    return reader;
}

Ref<Mesh> sevenBoxes() {
    Ref<Mesh> mesh(new Mesh);
    MeshRange range;
    range.indexCount = 36;
    range.maxVertex = 23;
    range.primitive = GL_TRIANGLES;
    mesh->ranges.assign(7, range);
    return mesh;
}

}  // namespace

TEST(SpikeRoomBoxes, EightRingsOfSevenSurroundTheBlockSmallerAndLater) {
    Ref<LightwaveSceneLoader> reader = readScene(sceneText(80));
    Ref<Mesh> mesh = sevenBoxes();
    Ref<Node> block(new Group);
    BoxScaleOp columns(true, 0.0f, 1.0f);
    ASSERT_TRUE(reader->createObjects(block, mesh, FirstBoxItem, FirstBoxItem + 7, 1, &columns));
    addBoxRings(block, mesh, *reader, 1);

    std::vector<Node*> boxes;
    for (Node* child = block->firstChild.get(); child; child = child->nextSibling.get()) boxes.push_back(child);
    ASSERT_EQ(boxes.size(), 63u);
    for (size_t n = 7; n < boxes.size(); ++n) {
        const size_t ring = (n - 7) / 7, column = (n - 7) % 7;
        const int side = ring < 4 ? 1 : -1;
        const int k = int(ring % 4) + 1;
        const float height = 1.0f - float(k) * 0.225f;
        const Node& box = *boxes[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(box.mask, 1u);
        EXPECT_FLOAT_EQ(box.transform.position.x, 2.0f * float(column) - 6.0f);
        EXPECT_FLOAT_EQ(box.transform.position.z, -1.0f + float(side * 4 * k));
        EXPECT_FLOAT_EQ(box.transform.scale.x, height);
        EXPECT_FLOAT_EQ(box.transform.scale.z, height);
        EXPECT_EQ(box.transform.mode & (TransformMode::Position | TransformMode::Scale),
                  TransformMode::Position | TransformMode::Scale);
        const BoxController& controller = boxController(box);
        EXPECT_TRUE(controller.showWhenPositive);
        EXPECT_FLOAT_EQ(controller.scaleOffset, height);
        // Column j of a ring pumps like column j of the block, k / 1.5 beats later.
        Ref<Envelope> expected = BoxScaleOp(true, float(k) / 1.5f, height).boxEnvelope(int32_t(column));
        EXPECT_EQ(controller.envelope->allKeys().size(), expected->allKeys().size());
        EXPECT_FLOAT_EQ(controller.envelope->evaluate(300.3f), expected->evaluate(300.3f));
    }
}

TEST(SpikeRoomPins, OnlyPinsTheCameraCanSeeAreListed) {
    // A 48 x 30 grid over the field: one unit a cell, pin (i, j) stands at world (i - 23.5, y,
    // -(j - 14.5)). An eye at (0, 5, 20) looks down -z with 60 degrees; everything behind z = 20 and
    // far to the sides is out of view, and a pin 10 high stays in view above the screen's top.
    const Vector3 eye(0.0f, 5.0f, 20.0f);
    const Matrix4 view = Matrix4::translation({0.0f, -5.0f, -20.0f});
    const Frustum frustum = Frustum::fromClipMatrix(perspective(60.0f, 1.6f, 1.0f, 200.0f) * view);
    InstanceList list;
    ASSERT_TRUE(list.reserve(48 * 30));
    SpikeRoom::listVisiblePins(48, 30, SpikeRoom::PressedPinHeight, frustum, eye, list);
    ASSERT_GT(list.size(), 0);
    EXPECT_LT(list.size(), 48 * 30);
    const auto listed = [&list](int32_t column, int32_t row) {
        for (int32_t i = 0; i < list.size(); ++i)
            if (list.record(i) == row * 48 + column) return true;
        return false;
    };
    EXPECT_TRUE(listed(24, 0));    // straight ahead, nearest row (z = 14.5)
    EXPECT_TRUE(listed(24, 29));   // straight ahead, farthest row
    EXPECT_FALSE(listed(0, 0));    // nearest row, far left: x -23.5 at depth 5.5
    EXPECT_TRUE(listed(0, 29));    // the far row's left end: depth 34.5 sees 37 to each side
    // Pins that stood lower would be seen less: a grid of flat pins never lists more.
    InstanceList flat;
    ASSERT_TRUE(flat.reserve(48 * 30));
    SpikeRoom::listVisiblePins(48, 30, 0.2f, frustum, eye, flat);
    EXPECT_LE(flat.size(), list.size());
}

TEST(SpikeRoomPins, PinsAreListedOnceEachNearestTheEyeFirst) {
    // Pins that hide others must come first, so the depth test can turn the hidden ones away: along
    // the list, neither a pin's row distance from the eye nor (within a row) its column distance may
    // fall. Eyes in front of the field, over it off the cells' centres, on a cell's centre line, and
    // beyond its far corner.
    struct Case {
        const char* what;
        Vector3 eye;
    };
    const Case cases[] = {
        {"in front", {0.0f, 5.0f, 20.0f}},
        {"over the field", {3.3f, 12.0f, -2.6f}},
        {"on a cell's centre", {-10.5f, 8.0f, 4.5f}},
        {"beyond the far left corner", {-40.0f, 6.0f, -30.0f}},
    };
    // A frustum that holds the whole field: the order alone is under test.
    const Frustum everything =
        Frustum::fromClipMatrix(Matrix4::scaling({0.01f, 0.01f, 0.01f}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstanceList list;
        ASSERT_TRUE(list.reserve(48 * 30));
        SpikeRoom::listVisiblePins(48, 30, SpikeRoom::PressedPinHeight, everything, c.eye, list);
        ASSERT_EQ(list.size(), 48 * 30);
        std::vector<bool> seen(48 * 30, false);
        const float eyeColumn = c.eye.x + 23.5f, eyeRow = -c.eye.z + 14.5f;
        float lastRowDistance = -1.0f, lastColumnDistance = -1.0f;
        for (int32_t i = 0; i < list.size(); ++i) {
            const int32_t pin = list.record(i);
            ASSERT_FALSE(seen[size_t(pin)]) << "pin " << pin << " listed twice";
            seen[size_t(pin)] = true;
            const float rowDistance = std::abs(float(pin / 48) - eyeRow);
            const float columnDistance = std::abs(float(pin % 48) - eyeColumn);
            ASSERT_GE(rowDistance, lastRowDistance) << "at entry " << i;
            if (rowDistance == lastRowDistance && i > 0 && list.record(i - 1) / 48 == pin / 48)
                ASSERT_GE(columnDistance, lastColumnDistance) << "at entry " << i;
            lastRowDistance = rowDistance;
            lastColumnDistance = columnDistance;
        }
    }
}

TEST(SpikeRoomLayout, TheItemsThePartBuildsFromAreChecked) {
    struct Case {
        const char* what;
        std::string text;
        bool fits;
    };
    const Case cases[] = {
        {"the full layout", sceneText(80), true},
        {"79 items", sceneText(79), false},
        {"no path keys", sceneText(80, false), false},
        {"figure without keys", sceneText(80, true, 1, 0), false},
        {"second virus without keys", sceneText(80, true, 3, 0), false},
        {"a worm path without height keys", sceneText(80, true, 5, 1), false},
        // The viruses and the figure only need their X channel: it gives their span.
        {"figure without Z keys", sceneText(80, true, 1, 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<LightwaveSceneLoader> reader = readScene(c.text);
        std::string problem;
        EXPECT_EQ(SpikeRoom::checkSceneLayout(reader->sceneItems(), problem), c.fits);
        EXPECT_EQ(problem.empty(), c.fits) << problem;
    }
}

TEST(SpikeRoomComposite, TheFadeDarkensGlowAndStreaksAndRaisesTheirGain) {
    struct Case {
        float fade;
        float colour[4];
    };
    // A fade of 1 or more (or not a number) from a damaged data file stops at a gain of 256.
    const float darkest = 1.0f / 256.0f;
    const Case cases[] = {{0.0f, {1, 1, 1, 1}},
                          {0.5f, {0.5f, 0.5f, 0.5f, 2}},
                          {0.75f, {0.25f, 0.25f, 0.25f, 4}},
                          {1.0f, {darkest, darkest, darkest, 256}},
                          {3.0f, {darkest, darkest, darkest, 256}},
                          {std::nanf(""), {darkest, darkest, darkest, 256}}};
    for (const Case& c : cases) {
        float colour[4];
        SpikeRoom::fadeColour(c.fade, colour);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(colour[i], c.colour[i]) << c.fade << " " << i;
    }
}

namespace {

// The show's shared resources at 640 x 400 from the baked data beside the tests, and the part on top
// of them; frames are drawn through the part's own render into the window's back buffer.
class SpikeRoomShowTest : public selvara::test::LoadedPart<SpikeRoom> {
protected:
    static void SetUpTestSuite() {
        loadPart({"data/scenes/spikeroom.lws", "data/SpikeRoom.dat"},
                 {"deferred/geometry", "deferred/geometry_dot3", "pincushion/pincushion_coord3", "pincushion/spikeroom",
                  "pincushion/spikeroom_press",
                  "terrain/gradient"});
        // A new device believes the GL state is its defaults; a fixture that ran before may have left
        // it otherwise (depth writes off after its light passes). One frame applies every record.
        if (loaded) frame(224.0f);
    }

    void SetUp() override {
        LoadedPart<SpikeRoom>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        directory = std::filesystem::temp_directory_path() / ("spikeroom_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(directory);
    }

    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(directory, error);
    }

    // One frame the way the show draws it: reset, clear, update, render.
    static void draw(SpikeRoom& room, float beat) {
        beginFrame();
        room.update(beat, 1.0f / 60.0f);
        room.render(*device, beat, 1.0f / 60.0f);
    }

    static std::vector<uint8_t> frame(float beat) {
        draw(*part, beat);
        return readBack();
    }

    // Child `index` of a node, in sibling order.
    static Node* child(const Node* node, int index) {
        Node* at = node->firstChild.get();
        for (int i = 0; at && i < index; ++i) at = at->nextSibling.get();
        return at;
    }

    // The data file with envelope `index` (in the part's order) replaced by linear keys.
    std::string dataWithEnvelope(int32_t index, std::initializer_list<std::pair<float, float>> keys) {
        std::ifstream in("data/SpikeRoom.dat", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = size_t(BlitEngine::SettingsBlockSize);
        std::string out = bytes.substr(0, at);
        for (int32_t record = 0; record < SpikeRoomData::Count; ++record) {
            int32_t count = 0;
            std::memcpy(&count, bytes.data() + at + 16, 4);
            const size_t size = 20 + 40 * size_t(std::max(count, 0));
            if (record != index) {
                out += bytes.substr(at, size);
            } else {
                const int32_t header[5] = {0, 1, 1, 0, int32_t(keys.size())};
                out.append(reinterpret_cast<const char*>(header), sizeof header);
                for (const auto& [time, value] : keys) {
                    float key[10] = {value, time, 0, 0, 0, 0, 0, 0, 0, 0};
                    const int32_t linear = EnvelopeShape::Linear;
                    std::memcpy(&key[2], &linear, 4);
                    out.append(reinterpret_cast<const char*>(key), sizeof key);
                }
            }
            at += size;
        }
        const std::string path = (directory / "SpikeRoom.dat").string();
        std::ofstream(path, std::ios::binary) << out;
        return path;
    }

    std::filesystem::path directory;
};

// Children of the scene's root, in drawing order: createScene adds the room first and then moves it
// behind the others.
enum RootChild { ObjectProgram, CaptureProgram, PinProgram, RoomProgram };

}  // namespace

TEST_F(SpikeRoomShowTest, TheBakedRoomHoldsEveryObjectTwiceAndOnePinPerCaptureTexel) {
    EXPECT_EQ(part->cameras.size(), 4u);
    EXPECT_EQ(part->pinGrid->instanceCount, part->pincushion->width * part->pincushion->height);
    EXPECT_EQ(part->virusNodes.size(), 2u);
    EXPECT_FALSE(part->captureProgramNode->enabled);
    const Node* root = part->scene->root.get();
    EXPECT_EQ(child(root, CaptureProgram), part->captureProgramNode.get());
    // The bump-mapped room is drawn after everything standing in it.
    const Node* room = child(root, RoomProgram);
    ASSERT_TRUE(room && room->isState());
    EXPECT_EQ(room->nextSibling, nullptr);
    EXPECT_EQ(static_cast<const ProgramNode*>(room)->program->programName, "deferred/geometry_dot3");
    // The robot's 66 parts hang from its pelvis in both twins; the block has 7 columns and 56 ring boxes.
    for (const Node* robot : {child(child(child(root, ObjectProgram), 2), 0), child(child(root, CaptureProgram), 2)}) {
        ASSERT_TRUE(robot);
        int top = 0;
        for (Node* n = robot->firstChild.get(); n; n = n->nextSibling.get()) ++top;
        EXPECT_EQ(top, 1);
    }
    for (const Node* block : {child(child(child(root, ObjectProgram), 3), 0), child(child(root, CaptureProgram), 4)}) {
        int boxes = 0;
        for (Node* n = block->firstChild.get(); n; n = n->nextSibling.get()) ++boxes;
        EXPECT_EQ(boxes, 63);
    }
}

TEST_F(SpikeRoomShowTest, TheBoxBlockStandsFrom288To320BothEndsIncluded) {
    const Node* root = part->scene->root.get();
    const Node* litBlock = child(child(child(root, ObjectProgram), 3), 0);
    const Node* capturedBlock = child(child(root, CaptureProgram), 4);
    for (float beat : {287.99f, 288.0f, 300.0f, 320.0f, 320.01f}) {
        part->update(beat, 0.0f);
        const bool standing = beat >= 288.0f && beat <= 320.0f;
        EXPECT_EQ(litBlock->enabled, standing) << beat;
        EXPECT_EQ(capturedBlock->enabled, standing) << beat;
    }
}

TEST_F(SpikeRoomShowTest, TheSculptureIsInTheRoomAndInThePinsAtExactly240) {
    const Node* root = part->scene->root.get();
    const Node* lit = child(child(child(root, ObjectProgram), 1), 0);
    const Node* captured = child(child(root, CaptureProgram), 3);
    struct Case {
        float beat;
        bool inRoom, inPins;
    };
    const Case cases[] = {{224.0f, true, false},  {239.99f, true, false}, {240.0f, true, true},
                          {240.01f, false, true}, {243.5f, false, true},  {243.51f, false, false}};
    for (const Case& c : cases) {
        part->update(c.beat, 0.0f);
        EXPECT_EQ(lit->enabled, c.inRoom) << c.beat;
        EXPECT_EQ(captured->enabled, c.inPins) << c.beat;
    }
}

TEST_F(SpikeRoomShowTest, AFigureSwitchOfHalfStaysInTheRoomAndAboveHalfGoesIntoThePins) {
    Ref<SpikeRoom> room(new SpikeRoom);
    room->dataFile = dataWithEnvelope(SpikeRoomData::FigureSwitch, {{300.0f, 0.5f}, {301.0f, 0.51f}});
    ASSERT_TRUE(room->load());
    const Node* root = room->scene->root.get();
    const Node* lit = child(child(child(root, ObjectProgram), 0), 0);
    const Node* captured = child(child(root, CaptureProgram), 0);
    room->update(300.0f, 0.0f);
    EXPECT_TRUE(lit->enabled);
    EXPECT_FALSE(captured->enabled);
    room->update(301.0f, 0.0f);
    EXPECT_FALSE(lit->enabled);
    EXPECT_TRUE(captured->enabled);
    room->unload();
}

TEST_F(SpikeRoomShowTest, FramesShowTheLitRoomAndThePinsRisingFromTheCapture) {
    for (float beat : {232.0f, 260.0f, 292.0f, 310.0f, 350.0f}) {
        SCOPED_TRACE(beat);
        std::vector<uint8_t> pixels = frame(beat);
        selvara::test::writePng("pictures/spikeroom/beat-" + std::to_string(int(beat)) + ".png", Width, Height, pixels);
        double deviation = 0.0;
        EXPECT_GT(meanLuminance(pixels, &deviation), 12.0);
        EXPECT_GT(deviation, 10.0);

        // The capture covers part of the camera's image (its coverage channel holds the surface's
        // distance, above 0 wherever it drew), and what it covers rises at least as far again as a
        // pin at rest stands (0.2); the far side of the room rises least.
        std::vector<float> texels = pinTexels();
        size_t covered = 0, raised = 0;
        for (size_t i = 0; i < texels.size(); i += 4) {
            covered += texels[i + 3] > 0.0f;
            raised += texels[i] > 0.2f;
        }
        const size_t cells = texels.size() / 4;
        EXPECT_GT(covered, cells / 100);
        EXPECT_LT(covered, cells / 2);
        EXPECT_GT(raised, covered / 2);

        float colour[4];
        SpikeRoom::fadeColour(part->postFadeEnvelope->evaluate(beat), colour);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(part->composite->glow().color[i], colour[i]);
            EXPECT_FLOAT_EQ(part->composite->lightStreaks().color[i], colour[i]);
        }
    }
}

// At 316 the robot stands in the room, lit and captured, before a low camera: its body lies above
// the horizon, where no pin's foot falls in the camera's image, so only the press pass can raise the
// pins into it. It raises a patch of them far above anything the capture's relief at a foot gives
// (at most 1.6), and no higher than the walk reaches.
TEST_F(SpikeRoomShowTest, ThePressPassRaisesPinsIntoAStandingObjectsSilhouette) {
    frame(316.0f);
    const Ref<Framebuffer>& target = FramebufferRegistry::get("dof");
    const Ref<Texture>& map = TextureRegistry::get("dof_color");
    ASSERT_TRUE(target && map);
    ASSERT_GE(target->width, part->pincushion->width);
    ASSERT_GE(target->height, part->pincushion->height);
    std::vector<float> texels(size_t(target->width) * size_t(target->height) * 4);
    map->bind();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    map->unbind();
    constexpr float Range = 10.0f;  // the press map's height range
    size_t tall = 0;
    float highest = 0.0f;
    for (int32_t y = 0; y < part->pincushion->height; ++y)
        for (int32_t x = 0; x < part->pincushion->width; ++x) {
            const float height = texels[(size_t(y) * size_t(target->width) + size_t(x)) * 4] * Range;
            tall += height > 3.0f;
            highest = std::max(highest, height);
        }
    EXPECT_GT(tall, 20u);
    EXPECT_LE(highest, 8.5f);
}

TEST_F(SpikeRoomShowTest, AFrameAfterTheFirstAllocatesNothing) {
    if (!selvara::test::AllocationCounter::available())
        GTEST_SKIP() << "allocations are counted in the sanitizer build only";
    // The first frames at these beats let the driver build what it keeps.
    for (float beat : {292.0f, 292.5f}) draw(*part, beat);
    // The counter sees this thread's own allocations.
    selvara::test::AllocationCounter::start();
    delete new std::string(100, 'x');
    ASSERT_GE(selvara::test::AllocationCounter::stop(), 1);

    selvara::test::AllocationCounter::start();
    draw(*part, 293.0f);
    draw(*part, 293.5f);
    EXPECT_EQ(selvara::test::AllocationCounter::stop(), 0);
    device->resetState();
}

TEST_F(SpikeRoomShowTest, ASceneFileThatBreaksTheLayoutFailsTheLoad) {
    const std::string path = (directory / "spikeroom.lws").string();
    // Too few items, and a full count whose figure has no keys; each file also has a camera and a light.
    for (const std::string& items : {sceneText(40), sceneText(80, true, 1, 0)}) {
        std::ofstream(path) << items << "AddCamera\nAddLight\nLightType 1\n";
        LoadReport::clear();
        Ref<SpikeRoom> room(new SpikeRoom);
        room->sceneFile = path;
        registerPart("SpikeRoom", room, 224.0f, 354.0f);
        EXPECT_FALSE(loadParts());
        unloadParts();
        ASSERT_FALSE(LoadReport::problems().empty());
        EXPECT_NE(LoadReport::problems().front().find(path), std::string::npos) << LoadReport::problems().front();
    }
    LoadReport::clear();
}
