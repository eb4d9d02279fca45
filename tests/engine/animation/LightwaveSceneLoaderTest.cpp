/*
 * Loads LightWave scene text into a flat list of items and checks the nodes built from it. One
 * shared fixture text feeds most tests: load parses it, after which createObjects, createLights
 * and createCameras turn items into nodes linked to a root. Objects hang below the root as
 * children, while lights and cameras are chained behind it as siblings. Separate tests feed the
 * loader cyclic, damaged and truncated scenes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/animation/Controllers.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/animation/StartStopNodeOp.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"

using namespace greyfern;

namespace {

// Writes the key count from the list itself, so the count line matches the keys. Each key string
// is value, time in seconds, shape and seven parameters. The closing line sets both behaviours to
// constant.
std::string envelope(std::initializer_list<const char*> keys) {
    std::string text = "{ Envelope\n  " + std::to_string(keys.size()) + "\n";
    for (const char* k : keys) text += std::string("  Key ") + k + "\n";
    return text + "  Behaviors 1 1\n}\n";
}

// Channels 6 and up get the value 1 and the others 0, which amounts to an identity transform. The
// argument, when given, replaces the whole envelope block of channel 0, not just its keys.
std::string channels(int count, const char* firstKeys) {
    std::string text;
    for (int c = 0; c < count; ++c) {
        text += "Channel " + std::to_string(c) + "\n";
        text += c == 0 && firstKeys ? firstKeys : envelope({c >= 6 ? "1 0 0 0 0 0 0 0 0 0" : "0 0 0 0 0 0 0 0 0 0"});
    }
    return text;
}

// Items: 0 robot.lwo:1 (animated, bone, dissolve), 1 robot.lwo:2 (child of 0), 2 Rig (null, child of
// 1 through an id with high bits), 3 Key (spot light), 4 Strip (type 4, intensity envelope), 5 Camera.
std::string fixture() {
    std::string s = "LWSC\r\n3\n\nFirstFrame 1\nLastFrame 60\n\n";
    s += "LoadObjectLayer 1 10000000 Objects/robot.lwo\nShowObject 6 -1 0.3 0.8 0.9\nObjectMotion\nNumChannels 9\n";
    s += "Channel 0\n" + envelope({"0 0 3 0 0 0 0 0 0 0", "4 1.5 3 0 0 0 0 0 0 0"});
    s += "Channel 1\n" + envelope({"2 0 0 0 0 0 0 0 0 0"});
    s += "Channel 2\n" + envelope({"0 0 0 0 0 0 0 0 0 0"});
    // A single key of 0.5 on the first rotation channel: it must reach the node as a fixed -0.5
    // without counting as animation.
    s += "Channel 3\n" + envelope({"0.5 0 0 0 0 0 0 0 0 0"});
    s += "Channel 4\n" + envelope({"0 0 0 0 0 0 0 0 0 0"});
    s += "Channel 5\n" + envelope({"0 0 0 0 0 0 0 0 0 0"});
    s += "Channel 6\n" + envelope({"1 0 0 0 0 0 0 0 0 0"});
    s += "Channel 7\n" + envelope({"1 0 0 0 0 0 0 0 0 0"});
    s += "Channel 8\n" + envelope({"1 0 0 0 0 0 0 0 0 0"});
    s += "PivotPosition 0.5 0 0\n";
    // Dissolves from 0 to 1 over 3 seconds, which is 7 beats at 140 beats per minute.
    s += "ObjectDissolve (envelope)\n" + envelope({"0 0 3 0 0 0 0 0 0 0", "1 3 3 0 0 0 0 0 0 0"});
    // The bone repeats keywords that the object also uses, with two-key channels and another
    // pivot. If its lines were applied to robot.lwo:1, the channel count would drop from 9 to 3,
    // rotation would count as animated and the pivot would become 7 7 7.
    s += "AddBone 40000000\nBoneName Bone\nBoneMotion\nNumChannels 3\n";
    s += "Channel 0\n" + envelope({"9 0 0 0 0 0 0 0 0 0", "9 1 0 0 0 0 0 0 0 0"});
    s += "Channel 3\n" + envelope({"9 0 0 0 0 0 0 0 0 0", "9 1 0 0 0 0 0 0 0 0"});
    s += "PivotPosition 7 7 7\n\n";
    s += "LoadObjectLayer 2 10000001 Objects/robot.lwo\nObjectMotion\nNumChannels 9\n" + channels(9, nullptr);
    s += "ParentItem 10000000\n\n";
    s += "AddNullObject Rig\nObjectMotion\nNumChannels 9\n" + channels(9, nullptr);
    s += "ParentItem 1FFF0001\n\n";
    s += "AddLight 20000000\nLightName Key\nShowLight 0 7\nLightMotion\nNumChannels 9\n";
    s += "Channel 0\n" + envelope({"3 0 0 0 0 0 0 0 0 0"});
    // The falloff line matters to the range: this light's 10 becomes 20 on the node, whereas Strip
    // has no such line and keeps its 6.
    s += "LightColor 1 0.5 0.25\nLightIntensity 0.8\nLightType 2\nLightFalloffType 1\nLightRange 10\n";
    s += "LightConeAngle 30\nLightEdgeAngle 5\nTargetItem 10000002\n\n";
    s += "AddLight 20000001\nLightName Strip\nLightColor 0 1 0\nLightIntensity (envelope)\n";
    s += envelope({"0 0 3 0 0 0 0 0 0 0", "2 3 3 0 0 0 0 0 0 0"});
    s += "LightType 4\nLightRange 6\n\n";
    s += "AddCamera 30000000\nCameraName Camera\nCameraMotion\nNumChannels 6\n";
    s += "Channel 2\n" + envelope({"-5 0 0 0 0 0 0 0 0 0"});
    s += "ZoomFactor 3.2\n";
    return s;
}

// The ranges start at indices 0 and 30, so the first index of a sub-model tells which layer it
// draws. Layer numbers count from 1: layer 2 picks the second range.
Ref<Mesh> twoRangeMesh() {
    Ref<Mesh> mesh(new Mesh());
    std::vector<MeshRange> ranges(2);
    ranges[0] = {0, 0, 30, 0, 9, 4};
    ranges[1] = {30, 0, 60, 10, 29, 4};
    mesh->setRanges(ranges);
    return mesh;
}

struct LoadedFixture : ::testing::Test {
    void SetUp() override {
        std::istringstream in(fixture());
        // A fatal failure here makes the test framework skip the test body, so the tests can index
        // the six items without checking first.
        ASSERT_TRUE(loader->load(in));
        ASSERT_EQ(loader->sceneItems().size(), 6u);
    }
    const SceneItem& item(int i) { return loader->sceneItems()[size_t(i)]; }
    void TearDown() override {
        Scene_release(root);
    }
    // Breaks the links the create calls made, so that the nodes are freed.
    static void Scene_release(Ref<Node>& node) {
        if (!node) return;
        // Local references keep the child and the sibling alive after the node lets go of them, so
        // the walk can go on into both. Being static, the function also serves chains that do not
        // start at the fixture's root, which TearDown does not reach.
        Ref<Node> child = node->firstChild, next = node->nextSibling;
        node->firstChild.reset();
        node->nextSibling.reset();
        Scene_release(child);
        Scene_release(next);
    }

    Ref<LightwaveSceneLoader> loader{new LightwaveSceneLoader(140.0f)};
    Ref<Node> root{new Group()};
};

// Walks siblings only, beginning with the given node itself, and does not descend into children.
// That suits lights, which are chained behind the root.
int countKind(const Ref<Node>& chain, int32_t kind) {
    int n = 0;
    for (Node* node = chain.get(); node; node = node->nextSibling.get()) n += node->kind() == kind;
    return n;
}

// Returns the first match in attachment order, or null. The pointer owns nothing and is valid only
// while the node keeps the controller.
template <class T>
T* findController(Node& node) {
    for (auto& c : node.controllers)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

}  // namespace

TEST_F(LoadedFixture, ItemsCarryKindsNamesLayersAndParents) {
    // The two robot items share one file, so the layer number is appended to the file name to tell
    // them apart.
    EXPECT_EQ(item(0).name, "robot.lwo:1");
    EXPECT_EQ(item(1).name, "robot.lwo:2");
    EXPECT_EQ(item(1).layer, 2);
    EXPECT_EQ(item(1).parentIndex, 0);
    EXPECT_EQ(item(2).kind, SceneItemKind::NullObject);
    EXPECT_EQ(item(2).name, "Rig");
    EXPECT_EQ(item(2).parentIndex, 1);  // high bits of 1FFF0001 dropped
    EXPECT_EQ(item(3).kind, SceneItemKind::Light);
    EXPECT_EQ(item(3).name, "Key");
    EXPECT_EQ(item(3).targetIndex, 2);
    EXPECT_EQ(item(5).kind, SceneItemKind::Camera);
    EXPECT_EQ(item(5).name, "Camera");
}

TEST_F(LoadedFixture, BoneLinesLeaveTheObjectsChannelsAndPivotAlone) {
    const SceneItem& robot = item(0);
    EXPECT_EQ(robot.channelCount, 9);
    EXPECT_EQ(robot.pivot, Vector3(0.5f, 0, 0));
    EXPECT_EQ(robot.channels[0]->lastKey()->value, 4.0f);
    EXPECT_FLOAT_EQ(robot.channels[0]->lastKey()->time, 3.5f);  // 1.5 s at 140 beats per minute
    // Two keys on channel 0 make the position animated. The rotation and scale channels have one
    // key each and do not count.
    EXPECT_TRUE(robot.positionAnimated);
    EXPECT_FALSE(robot.rotationAnimated);
    EXPECT_FALSE(robot.scaleAnimated);
}

TEST_F(LoadedFixture, OneKeyRotationChannelGivesARotationButNoController) {
    ASSERT_TRUE(loader->createObjects(root, twoRangeMesh(), 0, 3, 2u, nullptr));
    Ref<Node> robot = root->firstChild;
    ASSERT_TRUE(robot);
    // The rotation comes straight from the single key, with its sign flipped, and no update has
    // run. The scale bit is absent from the mode although the file gives scale channels, all of
    // them 1.
    EXPECT_EQ(robot->transform.rotation.x, -0.5f);
    EXPECT_EQ(robot->transform.position.y, 2.0f);
    EXPECT_EQ(robot->transform.mode, TransformMode::Position | TransformMode::Rotation | TransformMode::Pivot);
    EXPECT_NE(findController<PositionController>(*robot), nullptr);
    EXPECT_EQ(findController<RotationController>(*robot), nullptr);
    EXPECT_EQ(findController<PositionRotationController>(*robot), nullptr);
}

TEST_F(LoadedFixture, ObjectsHangFromTheirParentsAndDrawTheirLayersRange) {
    // The end index is exclusive: 0 to 3 takes both robot layers and the null object, and stops
    // before the first light.
    ASSERT_TRUE(loader->createObjects(root, twoRangeMesh(), 0, 3, 2u, nullptr));
    Ref<Node> robot = root->firstChild;
    // Only the robot may hang directly from the root. The arm names it as parent, and the rig in
    // turn hangs from the arm.
    EXPECT_EQ(robot->nextSibling, nullptr);
    Ref<Node> arm = robot->firstChild;
    ASSERT_TRUE(arm);
    auto* sub = dynamic_cast<SubModel*>(arm.get());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->range.firstIndex, 30);
    EXPECT_EQ(arm->mask, 2u);
    Ref<Node> rig = arm->firstChild;
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->kind(), NodeKind::Group);
    EXPECT_EQ(rig->parent, arm);
}

TEST_F(LoadedFixture, DissolveEnvelopeHidesTheObjectOnceMoreThanHalfDissolved) {
    ASSERT_TRUE(loader->createObjects(root, twoRangeMesh(), 0, 1, 1u, nullptr));
    Ref<Node> robot = root->firstChild;
    ASSERT_NE(findController<ObjectDissolveController>(*robot), nullptr);
    robot->update(0.0f);
    EXPECT_TRUE(robot->enabled);
    // At 7 beats the envelope has reached 1, beyond the one-half limit, while at time 0 it is
    // still 0.
    robot->update(7.0f);  // 3 s
    EXPECT_FALSE(robot->enabled);
}

TEST_F(LoadedFixture, SpotLightAndTypeFourWithAndWithoutTypeMap) {
    ASSERT_TRUE(loader->createLights(root, {}));
    // The engine's light type is added to the node kind, so each type is counted on its own.
    EXPECT_EQ(countKind(root, NodeKind::Light + LightType::Spot), 1);
    EXPECT_EQ(countKind(root, NodeKind::Light + LightType::Point), 0);
    auto* spot = dynamic_cast<SpotLight*>(root->nextSibling.get());
    ASSERT_NE(spot, nullptr);
    EXPECT_FLOAT_EQ(item(3).coneAngle, 0.5235988f);
    EXPECT_NEAR(spot->cosOuter, 0.8660254f, 1e-6f);
    // The edge angle is taken off the cone angle for the inner cone: 30 - 5 = 25 degrees, while
    // the outer cone uses the full 30.
    EXPECT_NEAR(spot->cosInner, std::cos(25.0f * 0.017453292f), 1e-6f);
    EXPECT_FLOAT_EQ(spot->range, 20.0f);
    EXPECT_EQ(spot->color, Vector3(1, 0.5f, 0.25f));
    EXPECT_EQ(spot->transform.position.x, 3.0f);
    EXPECT_EQ(spot->transform.mode & TransformMode::Scale, 0u);
    EXPECT_EQ(spot->nextSibling, nullptr);  // the type-4 light made no node

    Ref<Node> mapped(new Group());
    // Indexed by the file's light type and holding the engine's type. Entry 4 sends Strip to the
    // point light, and entry 2 leaves the spot light as it was.
    const int32_t typeMap[] = {0, 1, 2, 3, 1};
    ASSERT_TRUE(loader->createLights(mapped, typeMap));
    EXPECT_EQ(countKind(mapped, NodeKind::Light + LightType::Point), 1);
    // Nodes are chained in file order, so the second sibling is Strip.
    auto* strip = dynamic_cast<PointLight*>(mapped->nextSibling->nextSibling.get());
    ASSERT_NE(strip, nullptr);
    EXPECT_FLOAT_EQ(strip->range, 6.0f);
    strip->update(7.0f);  // intensity envelope reaches 2 at 3 s
    EXPECT_FLOAT_EQ(strip->intensity, 2.0f);
    Scene_release(mapped);

    Ref<Node> shortMap(new Group());
    // Types 2 and 4 both lie past the end of a two-entry map. Such lights are left out, yet the
    // call still succeeds.
    const int32_t tooShort[] = {0, 1};
    ASSERT_TRUE(loader->createLights(shortMap, tooShort));
    EXPECT_EQ(shortMap->nextSibling, nullptr);
}

TEST_F(LoadedFixture, CamerasGetTheirControllerAndLinkBehindTheRoot) {
    std::vector<Ref<Camera>> cameras;
    ASSERT_TRUE(loader->createCameras(root, cameras, 45.0f, 1.0f, 256.0f));
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(root->nextSibling, cameras[0]);
    cameras[0]->update(0.0f);
    // The fixture gives the camera no rotation channels, so the half turn on x comes from the
    // engine side. The field of view below is the argument 45, unaffected by the file's zoom
    // factor of 3.2.
    EXPECT_FLOAT_EQ(cameras[0]->transform.rotation.x, 3.1415927f);
    EXPECT_FLOAT_EQ(cameras[0]->transform.position.z, -5.0f);
    EXPECT_EQ(cameras[0]->fov, 45.0f);
}

TEST_F(LoadedFixture, CreateObjectsRefusesRangesThatDoNotFit) {
    Ref<Mesh> mesh = twoRangeMesh();
    Ref<Mesh> oneRange(new Mesh());
    oneRange->setRanges({MeshRange{0, 0, 3, 0, 2, 4}});
    // Ranges run from first up to but not including end. Items 1 to 3 fail because item 1 has item
    // 0 as its parent, which is left out. The one-range mesh fails because item 1 draws layer 2.
    struct Case {
        const char* name;
        Ref<Mesh> mesh;
        int32_t first, end;
    } cases[] = {
        {"over lights and cameras", mesh, 0, 6},
        {"empty range", mesh, 1, 1},
        {"negative start", mesh, -1, 2},
        {"past the items", mesh, 4, 9},
        {"parent outside the range", mesh, 1, 3},
        {"layer beyond the mesh's ranges", oneRange, 0, 2},
        {"no mesh", nullptr, 0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(loader->createObjects(root, c.mesh, c.first, c.end, 1u, nullptr)) << c.name;
        // A refusal must leave the root without children, so a range has to be found unfit before
        // anything stays linked. This also lets the cases share one root.
        EXPECT_EQ(root->firstChild, nullptr) << c.name;
    }
    LightwaveSceneLoader empty(140.0f);
    EXPECT_FALSE(empty.createObjects(root, mesh, 0, 1, 1u, nullptr));
    std::vector<Ref<Camera>> cameras;
    EXPECT_FALSE(empty.createCameras(root, cameras, 45, 1, 256));
    EXPECT_FALSE(empty.createLights(root));
}

TEST(LightwaveSceneLoaderTest, ParentCyclesAreRefused) {
    // Parent ids resolve to item indices by their low bits: A and B name each other, and C, at
    // index 2, names itself. Loading accepts this, and the refusal comes only when nodes are
    // created, since no item in such a loop could ever be reached from the root.
    std::string text = "LWSC\n3\nAddNullObject A\nParentItem 10000001\nAddNullObject B\nParentItem 10000000\n"
                       "AddNullObject C\nParentItem 10000002\n";
    std::istringstream in(text);
    LightwaveSceneLoader loader(140.0f);
    ASSERT_TRUE(loader.load(in));
    Ref<Node> root(new Group());
    Ref<Mesh> mesh(new Mesh());
    EXPECT_FALSE(loader.createObjects(root, mesh, 0, 2, 1u, nullptr));
    EXPECT_FALSE(loader.createObjects(root, mesh, 2, 3, 1u, nullptr));  // its own parent
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST(LightwaveSceneLoaderTest, StartStopNodeOpSpansTheKeysOfAllChannels) {
    std::string text = "LWSC\n3\nAddNullObject Moving\nNumChannels 9\n" +
                       channels(9, envelope({"0 4 0 0 0 0 0 0 0 0", "1 6 0 0 0 0 0 0 0 0"}).c_str()) +
                       "AddNullObject Still\nNumChannels 9\n" +
                       channels(9, envelope({"5 0 0 0 0 0 0 0 0 0"}).c_str());
    std::istringstream in(text);
    LightwaveSceneLoader loader(60.0f);  // seconds are beats
    ASSERT_TRUE(loader.load(in));
    Ref<Node> root(new Group());
    StartStopNodeOp op;
    ASSERT_TRUE(loader.createObjects(root, Ref<Mesh>(new Mesh()), 0, 2, 1u, &op));
    Ref<Node> moving = root->firstChild, still = moving->nextSibling;
    auto* span = findController<StartStopController>(*moving);
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(span->startTime, 0.0f);
    EXPECT_EQ(span->endTime, 8.0f);
    // Every channel of Still has its keys at one time.
    EXPECT_EQ(findController<StartStopController>(*still), nullptr);
    // The links are broken by hand since this test has no TearDown. The local reference keeps the
    // first node alive after the root drops it, so its sibling link can still be reset.
    root->firstChild.reset();
    moving->nextSibling.reset();
}

TEST(LightwaveSceneLoaderTest, LoadsFromAFileAndRejectsOtherFiles) {
    std::string path = ::testing::TempDir() + "scene.lws";
    {
        std::ofstream out(path, std::ios::binary);
        out << fixture();
    }
    LightwaveSceneLoader loader(140.0f);
    EXPECT_TRUE(loader.load(path));
    EXPECT_EQ(loader.sceneItems().size(), 6u);
    loader.clear();
    EXPECT_TRUE(loader.sceneItems().empty());
    EXPECT_FALSE(loader.load(::testing::TempDir() + "missing.lws"));
    std::remove(path.c_str());
}

TEST(LightwaveSceneLoaderTest, MalformedScenesFailCleanly) {
    // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
    // the C of Channel is one. The length is passed explicitly below, since the text contains a
    // zero byte that would otherwise end the string early.
    static const char Noise[] = "LWSC\n\0\xff\x01" "Channel \xfe\n";
    std::string overlong = "LWSC\n3\nAddNullObject A\n" + std::string(300, 'x') + "\nAddNullObject B\n";
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    } cases[] = {
        {"empty", "", false},
        {"wrong magic", "LWSX\n3\nAddCamera\n", false},
        {"overlong line", overlong, false},
        {"ends inside an envelope", "LWSC\n3\nAddCamera\nChannel 0\n{ Envelope\n  1\n  Key 1 0 0 0 0 0", false},
        {"ends after a channel line", "LWSC\n3\nAddCamera\nChannel 0\n", false},
        {"envelope missing where expected", "LWSC\n3\nAddCamera\nChannel 0\nAddLight\n", true},
        {"lines before any item", "LWSC\nLightColor 1 1 1\nParentItem 1\nChannel 0\nLightIntensity (envelope)\n", true},
        {"channel out of range", "LWSC\nAddCamera\nChannel 12\nChannel -1\n", true},
        {"binary noise", std::string(Noise, sizeof Noise), true},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        LightwaveSceneLoader loader(140.0f);
        EXPECT_EQ(loader.load(in), c.loads) << c.name;
        // A failed load must also drop the items read before the error, such as item A in front of
        // the overlong line.
        if (!c.loads) EXPECT_TRUE(loader.sceneItems().empty()) << c.name;
    }
}

TEST(LightwaveSceneLoaderTest, EveryTruncationOfTheFixtureLoadsOrFailsWithoutFault) {
    std::string text = fixture();
    int loaded = 0;
    // A step of 7 bytes cuts the text inside keywords, numbers and envelope blocks as well as
    // between them. Whether a given cut loads is left open, and only some have to.
    for (size_t length = 0; length <= text.size(); length += 7) {
        std::istringstream in(text.substr(0, length));
        LightwaveSceneLoader loader(140.0f);
        if (loader.load(in)) ++loaded;
        Ref<Node> root(new Group());
        Ref<Mesh> mesh = twoRangeMesh();
        int32_t count = int32_t(loader.sceneItems().size());
        // The results are ignored on purpose, as many ranges are refused here. Successful calls
        // keep adding nodes to the same root, so the whole tree is released once per length. After
        // a failed load there are no items and the loop does nothing.
        for (int32_t end = 1; end <= count; ++end) loader.createObjects(root, mesh, 0, end, 1u, nullptr);
        LoadedFixture::Scene_release(root);
    }
    EXPECT_GT(loaded, 0);
}
