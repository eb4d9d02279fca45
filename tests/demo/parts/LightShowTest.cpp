// The light show: its scene clock, the layout its scene file must have, the trail records and the
// cube lights its node operation hangs under the viruses; then the part loaded from the baked content
// with every shared resource it uses, drawn through its own render into a 640 x 400 window: the
// viruses on the scene clock with their lights, the draws of a virus its controllers switch off, the
// motion-blur matrices, the same frame for the same beat in any order, frames written to
// pictures/lightshow/, and broken scene files failing the load with the reason recorded.
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/SharedResources.h"
#include "demo/Timeline.h"
#include "demo/parts/AddLightNodeOp.h"
#include "demo/parts/LightShow.h"
#include "effects/EffectsPicture.h"
#include "engine/animation/Controllers.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/core/LoadReport.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"
#include "render/GradientNoise.h"
#include "render/MotionBlurEngine.h"
#include "support/GlCallRecorder.h"
#include "support/GlTestContext.h"
#include "support/LoadedPartFixture.h"

using namespace greyfern;
using namespace selvara;

namespace {

// A single key gives the same value at every time. The tests use it for fixed coordinates and
// clock settings, and also as a path that does not move.
Ref<Envelope> constantEnvelope(float value) {
    Ref<Envelope> envelope(new Envelope);
    EnvelopeKey key;
    key.value = value;
    envelope->addKey(key);
    return envelope;
}

// The shape is set once and so holds for both keys. Between (434, 0) and (500, 66) the value at
// 467 is 33. Equal times are allowed here, since a layout case needs such a path to be refused.
Ref<Envelope> linearEnvelope(float t0, float v0, float t1, float v1) {
    Ref<Envelope> envelope(new Envelope);
    EnvelopeKey key;
    key.shape = 3;  // linear
    key.time = t0;
    key.value = v0;
    envelope->addKey(key);
    key.time = t1;
    key.value = v1;
    envelope->addKey(key);
    return envelope;
}

// An object layer of the virus mesh moving from (0, 5, 1) at t0 to (66, 5, 34) at t1.
SceneItem movingVirus(float t0 = 434.0f, float t1 = 500.0f) {
    SceneItem item;
    item.kind = SceneItemKind::ObjectLayer;
    // Layers count from 1: the layout test refuses layer 0, and layer 3 for a mesh of two.
    item.layer = 1;
    // With the default times x grows by 1 a beat and z by 0.5, (34 - 1) / 66, while y stands still
    // on its single key.
    item.channels[0] = linearEnvelope(t0, 0.0f, t1, 66.0f);
    item.channels[1] = constantEnvelope(5.0f);
    item.channels[2] = linearEnvelope(t0, 1.0f, t1, 34.0f);
    item.positionAnimated = true;
    return item;
}

// The shortest list the layout check accepts: a null object at index 0 and viruses at 1 to 12.
// Item 0 is replaced by a fresh item first, so that it keeps no channels of a virus.
std::vector<SceneItem> validItems() {
    std::vector<SceneItem> items(13, movingVirus());
    items[0] = SceneItem();
    items[0].kind = SceneItemKind::NullObject;
    return items;
}

}  // namespace

// The offset is added before the scaling. In the last case (-1 + 438 - 434) * 0.25 + 434 is
// 434.75, while scaling first would give 434.
TEST(LightShowClock, OffsetAndScaleShiftAndStretchTheBeat) {
    struct Case {
        float offset, scale, beat, expected;
    };
    const Case cases[] = {
        {2.0f, 0.5f, 440.0f, 438.0f},   // (2 + 440 - 434) * 0.5 + 434
        {0.0f, 1.0f, 471.25f, 471.25f},  // a neutral clock is the beat
        {0.0f, 2.0f, 434.0f, 434.0f},    // the first beat is fixed while there is no offset
        {3.0f, 1.0f, 450.0f, 453.0f},
        {-1.0f, 0.25f, 438.0f, 434.75f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(LightShow::sceneTime(c.offset, c.scale, c.beat), c.expected)
            << c.offset << " " << c.scale << " " << c.beat;

    // Without envelopes the part returns the beat unchanged, so the comparison can be exact. With
    // both set, it has to agree with the first case of the table.
    Ref<LightShow> part(new LightShow);
    EXPECT_EQ(part->sceneTime(452.5f), 452.5f);
    part->timeOffsetEnvelope = constantEnvelope(2.0f);
    part->timeScaleEnvelope = constantEnvelope(0.5f);
    EXPECT_FLOAT_EQ(part->sceneTime(440.0f), 438.0f);
}

TEST(LightShowLayout, ItemsOneToTwelveMustBeMovingVirusesWithoutParents) {
    // An empty text means that the layout is valid, and the 2 is the number of layers in the mesh.
    EXPECT_EQ(LightShow::virusLayoutProblem(validItems(), 2), "");
    struct Case {
        const char* what;
        void (*breakIt)(std::vector<SceneItem>&);
    };
    // Each case breaks one rule of an otherwise valid list, so a refusal can only come from that
    // rule. The last one has two keys but no time between them, which leaves no span to spread the
    // trail over.
    const Case cases[] = {
        {"too few items", [](std::vector<SceneItem>& items) { items.resize(12); }},
        {"a camera among them", [](std::vector<SceneItem>& items) { items[4].kind = SceneItemKind::Camera; }},
        {"a null object among them", [](std::vector<SceneItem>& items) { items[12].kind = SceneItemKind::NullObject; }},
        {"a layer beyond the mesh", [](std::vector<SceneItem>& items) { items[7].layer = 3; }},
        {"layer zero", [](std::vector<SceneItem>& items) { items[7].layer = 0; }},
        {"a parent", [](std::vector<SceneItem>& items) { items[3].parentIndex = 2; }},
        {"no y channel", [](std::vector<SceneItem>& items) { items[9].channels[1] = nullptr; }},
        {"one x key", [](std::vector<SceneItem>& items) { items[2].channels[0] = constantEnvelope(1.0f); }},
        {"x keys at one time",
         [](std::vector<SceneItem>& items) { items[2].channels[0] = linearEnvelope(440.0f, 0.0f, 440.0f, 5.0f); }},
    };
    for (const Case& c : cases) {
        // Starts from a fresh list each time, so the damage of one case does not reach the next.
        std::vector<SceneItem> items = validItems();
        c.breakIt(items);
        EXPECT_NE(LightShow::virusLayoutProblem(items, 2), "") << c.what;
    }
}

TEST(LightShowTrail, RecordsSampleThePathEvenlyFromItsFirstToItsLastKey) {
    std::vector<ParticleRecord> trail(LightShow::TrailLength);
    // The path lasts 51 beats, which puts the 256 samples 51 / 255 = 0.2 beats apart. Sample 85
    // falls on 434 + 17 = 451 and sample 255 exactly on the last key.
    LightShow::fillTrail(trail, movingVirus(434.0f, 485.0f));
    struct Case {
        size_t index;
        float t;
    };
    for (const Case& c : {Case{0, 434.0f}, Case{85, 451.0f}, Case{255, 485.0f}}) {
        const float* v = trail[c.index].values;
        SCOPED_TRACE(c.index);
        // The fraction of the path covered: at 451 it is 17 / 51, a third, so x is 22 and z is 12.
        const float along = (c.t - 434.0f) / 51.0f;
        EXPECT_NEAR(v[0], 66.0f * along, 1e-3f);
        EXPECT_FLOAT_EQ(v[1], 5.0f);
        EXPECT_NEAR(v[2], 1.0f + 33.0f * along, 1e-3f);
        for (int k = 3; k < 9; ++k) EXPECT_EQ(v[k], 0.0f);
        EXPECT_FLOAT_EQ(v[9], 0.2f);
        // Each record carries the time of its own sample here, while the values before and after
        // it are the same along the whole trail.
        EXPECT_FLOAT_EQ(v[10], c.t);
        EXPECT_FLOAT_EQ(v[11], 0.125f);
    }
}

TEST(LightShowNodeOp, ObjectLayersGetACubeLightAsFirstChildNullObjectsNothing) {
    AddLightNodeOp op;
    SceneItem layer = movingVirus();
    // An empty mesh range is enough, because the operation is judged by the tree it builds and
    // nothing is drawn.
    Ref<Node> virus(new SubModel(MeshRange{}));
    Ref<Node> below(new Group);
    addChild(virus, below);
    op.apply(virus, layer);
    ASSERT_TRUE(virus->firstChild);
    // The kind of a light is the sum of the node kind and the light type. It is asserted before
    // the cast below, which checks nothing itself.
    ASSERT_EQ(virus->firstChild->kind(), NodeKind::Light + LightType::Cube);
    auto& light = static_cast<CubeLight&>(*virus->firstChild);
    EXPECT_EQ(light.color, Vector3(0.8f, 0.9f, 1.0f));
    EXPECT_EQ(light.intensity, 1.0f);
    EXPECT_EQ(light.range, 15.0f);
    EXPECT_EQ(light.parent.get(), virus.get());
    // What hung below the object before now hangs below its light.
    EXPECT_EQ(light.firstChild.get(), below.get());

    SceneItem null;
    null.kind = SceneItemKind::NullObject;
    Ref<Node> group(new Group);
    op.apply(group, null);
    EXPECT_FALSE(group->firstChild);
    // Takes the small tree apart from the bottom up: the light lets go of the group before the
    // virus lets go of the light.
    virus->firstChild->firstChild.reset();
    virus->firstChild.reset();
}

namespace {

// A scene file of a null object, the given object layers and a camera; each layer is written by
// `layer(k)` for k = 1, 2, ...
std::string minimalScene(int32_t virusCount, const std::function<std::string(int32_t)>& layer) {
    // The null object comes first so that layer k becomes item k. With only eleven layers the
    // camera takes item 12, so the list still has thirteen entries and the kind of the last one is
    // what gives it away.
    std::string text = "LWSC\n3\n\nAddNullObject flock\n";
    for (int32_t k = 1; k <= virusCount; ++k) text += layer(k);
    text += "AddCamera\nCameraName Camera\n";
    return text;
}

// A key is given as value, then seconds, the order of the file and the reverse of
// linearEnvelope(). {5, 186} is written as "Key 5 186" and the zeros after it.
std::string envelopeBlock(int32_t channel, std::initializer_list<std::pair<float, float>> keys) {
    std::ostringstream out;
    out << "Channel " << channel << "\n{ Envelope\n  " << keys.size() << "\n";
    for (const auto& [value, seconds] : keys) out << "  Key " << value << " " << seconds << " 0 0 0 0 0 0 0 0\n";
    out << "  Behaviors 1 1\n}\n";
    return out.str();
}

// Only x differs between the layers of these scenes. y and z have one key each, which the layout
// allows as long as x moves.
std::string virusLayer(int32_t layer, std::initializer_list<std::pair<float, float>> xKeys) {
    return "LoadObjectLayer " + std::to_string(layer) + " objects/virus-1.rmsh\nNumChannels 9\n" +
           envelopeBlock(0, xKeys) + envelopeBlock(1, {{5.0f, 186.0f}}) + envelopeBlock(2, {{0.0f, 186.0f}});
}

// Keys are in seconds in the file. At 140 beats a minute second 186 is beat 434 and second 213 is
// beat 497, within the 434 to 498 the part is registered for.
std::string movingLayer(int32_t) { return virusLayer(1, {{0.0f, 186.0f}, {40.0f, 213.0f}}); }

// The show's shared resources at 640 x 400 from the baked data beside the tests, and the part on top
// of them; frames are drawn through the part's own render into the window's back buffer.
class LightShowShowTest : public selvara::test::LoadedPart<LightShow> {
protected:
    static void SetUpTestSuite() {
        loadPart({"data/scenes/lightshow.lws", "data/LightShow.dat"},
                 {"deferred/geometry", "terrain/terrain", "terrain/gradient", "terrain/particle", "terrain/dome"});
        // Without the part there is nothing to compare against, and items stays null.
        if (!loaded) return;
        // The scene file as the part read it: the part drops its items once built.
        items = new LightwaveSceneLoader(140.0f);
        // Overwrites the flag, so a scene file that cannot be read here counts as a failed load
        // for the whole suite. The loader has to run at the part's tempo, since the tests compare
        // key times with the trail records.
        loaded = items->load(std::string("data/scenes/lightshow.lws"));
    }

    // This hides the function of the base class, which GoogleTest then no longer calls by itself,
    // so the call is made here after the items are released.
    static void TearDownTestSuite() {
        items.reset();
        LoadedPart<LightShow>::TearDownTestSuite();
    }

    // Takes the index in the scene's item list, not the number of the virus, and a time on the
    // scene clock, not the beat. The channels alone give the world position because a virus has no
    // parent.
    static Vector3 itemPosition(int32_t item, float t) {
        const SceneItem& i = items->sceneItems()[size_t(item)];
        return Vector3(i.channels[0]->evaluate(t), i.channels[1]->evaluate(t), i.channels[2]->evaluate(t));
    }

    // Draw calls of one frame: bodies (the virus mesh's first range), shells (its second) and trail
    // points.
    struct Draws {
        int32_t bodies = 0, shells = 0, trailPoints = 0;
    };
    // Records one frame and sorts its draws by function and element count. Bodies and shells are
    // told apart by which of the two indexed calls draws them as well as by their range's index
    // count.
    static Draws countDraws(float beat) {
        const Ref<Mesh>& virus = MeshRegistry::get("virus-1.rmsh");
        Draws draws;
        {
            selvara::test::GlRecording recording;
            frame(beat);
        }
        for (const selvara::test::GlCall& call : selvara::test::GlCallRecorder::calls()) {
            // The count is the fourth argument of glDrawRangeElements but the second of
            // glDrawElements, hence the different index two lines on.
            if (call.function == "glDrawRangeElements" && call.arguments[3] == virus->ranges[0].indexCount)
                ++draws.bodies;
            if (call.function == "glDrawElements" && call.arguments[1] == virus->ranges[1].indexCount) ++draws.shells;
            // Matches only a single draw of the full particle count, so trails split over several
            // calls would add nothing.
            if (call.function == "glDrawArrays" && call.arguments[0] == GL_POINTS &&
                call.arguments[2] == LightShow::ParticleCount)
                draws.trailPoints += int32_t(call.arguments[2]);
        }
        return draws;
    }

    static inline Ref<LightwaveSceneLoader> items;
};

}  // namespace

TEST_F(LightShowShowTest, TwelveVirusesEachCarryTheirCubeLightOnTheSceneClock) {
    EXPECT_TRUE(part->drawLightParticles);
    EXPECT_FLOAT_EQ(part->radiusScale, 0.1f);
    ASSERT_EQ(part->virusNodes.size(), size_t(LightShow::VirusCount));
    // Neighbouring entries bound one group of lights, so their difference is the number of lights
    // in it, one for each virus.
    EXPECT_EQ(part->lightStart[6] - part->lightStart[5], LightShow::VirusCount);

    // In the slow motion after the crash at 450 the scene clock is well behind the beat.
    const float beat = 452.0f;
    const float time = part->sceneTime(beat);
    // Makes sure that the clock and the beat are at least a beat apart here. If they agreed,
    // positions taken at the wrong time would pass too.
    EXPECT_LT(time, beat - 1.0f);
    // Places the nodes for this beat. The world positions read below are stale without it.
    frame(beat);
    for (int32_t k = 0; k < LightShow::VirusCount; ++k) {
        SCOPED_TRACE(k);
        const Node& virus = *part->virusNodes[size_t(k)];
        ASSERT_TRUE(virus.firstChild);
        ASSERT_EQ(virus.firstChild->kind(), NodeKind::Light + LightType::Cube);
        const auto& light = static_cast<const CubeLight&>(*virus.firstChild);
        EXPECT_EQ(light.cubeTexture.get(), TextureRegistry::get("cubemaps/viruslight").get());
        const Vector3 expected = itemPosition(LightShow::FirstVirusItem + k, time);
        // Light and virus are held to the same point, so the light sits at the origin of its
        // virus.
        EXPECT_NEAR((light.transform.worldPosition - expected).length(), 0.0f, 1e-3f);
        EXPECT_NEAR((virus.transform.worldPosition - expected).length(), 0.0f, 1e-3f);
    }
}

TEST_F(LightShowShowTest, TrailParticles256And511AreTheFirstAndLastSampleOfItemTwo) {
    const Envelope& x = *items->sceneItems()[2].channels[0];
    const float t0 = x.firstKey()->time, t1 = x.lastKey()->time;
    // A path without length would put the first and the last sample in one place, and the two
    // cases would prove nothing about the order.
    ASSERT_LT(t0, t1);
    struct Case {
        size_t index;
        float t;
    };
    // The trails follow one another in one list, 256 records each from item 1 on, so item 2 owns
    // (2 - 1) * 256 = 256 to 511.
    for (const Case& c : {Case{256, t0}, Case{511, t1}}) {
        const float* v = part->particleSystem->particles[c.index].values;
        const Vector3 expected = itemPosition(2, c.t);
        EXPECT_FLOAT_EQ(v[10], c.t) << c.index;
        EXPECT_NEAR((Vector3(v[0], v[1], v[2]) - expected).length(), 0.0f, 1e-4f) << c.index;
    }
}

TEST_F(LightShowShowTest, AVirusItsControllersDisableHasNoBodyAndNoShellButKeepsItsTrail) {
    // The full frame comes first as the measure: one body and one shell a virus. Without it a
    // lower count later could have another cause.
    Draws all = countDraws(470.0f);
    EXPECT_EQ(all.bodies, LightShow::VirusCount);
    EXPECT_EQ(all.shells, LightShow::VirusCount);
    EXPECT_EQ(all.trailPoints, LightShow::ParticleCount);

    Node& virus = *part->virusNodes[3];
    // An envelope fixed at 0 switches the node off at any time. It joins the controllers the virus
    // already has.
    Ref<Controller> off(new EnableController(constantEnvelope(0.0f)));
    virus.addController(off);
    Draws one = countDraws(470.0f);
    // The part is shared by the suite, so both the extra controller and the flag it cleared are
    // undone. Otherwise later tests could draw one virus fewer.
    virus.controllers.pop_back();
    virus.enabled = true;
    EXPECT_EQ(one.bodies, LightShow::VirusCount - 1);
    EXPECT_EQ(one.shells, LightShow::VirusCount - 1);
    // All trails go out in one draw of points, so hiding a virus does not change their number.
    EXPECT_EQ(one.trailPoints, LightShow::ParticleCount);
}

TEST_F(LightShowShowTest, MotionBlurLooksAThirtiethOfABeatBackOnTheSceneClock) {
    // During the rush the camera whips round the flock.
    const float beat = 495.0f;
    frame(beat);
    const float time = part->sceneTime(beat);
    // This is the part's own camera and not a copy, so the updates below move it. Its matrices
    // have to be taken before each update.
    Camera& camera = *part->currentCamera;
    const MotionBlurEngine& blur = part->composite->motionBlur();
    // The camera was left at the earlier time.
    const Matrix4 projection = camera.projectionMatrix;
    Matrix4 previous = projection * camera.viewMatrix;
    camera.update(time - LightShow::MotionBlurInterval);
    // Updating to the earlier time again must change nothing, which shows that the frame left the
    // camera there. The comparison is exact because the same steps give the same floats.
    EXPECT_EQ(projection * camera.viewMatrix, previous);
    EXPECT_EQ(blur.previousMatrix, previous);
    camera.update(time);
    // The current matrix is kept inverted, the previous one is not: the first takes a point on the
    // screen back into the world and the second takes it on to where it was on the screen before.
    const Matrix4 current = (projection * camera.viewMatrix).inverse();
    float largest = 0.0f, moved = 0.0f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            largest = std::max(largest, std::fabs(blur.currentMatrix(r, c) - current(r, c)));
            // Measures how far the two views differ. With a camera at rest the checks on the
            // matrices would pass even if both used the same time.
            moved = std::max(moved, std::fabs((projection * camera.viewMatrix)(r, c) - previous(r, c)));
        }
    EXPECT_LT(largest, 1e-4f);
    EXPECT_GT(moved, 1e-3f) << "the camera stands still";
}

TEST_F(LightShowShowTest, TheSameBeatGivesTheSameFrameWhateverCameBefore) {
    const std::vector<uint8_t> first = frame(452.0f);
    // The jumps go forwards to 495 and back to 438 before 452 is drawn again, so a part that
    // builds on the frame before would be found out in either direction.
    frame(495.0f);
    frame(438.0f);
    EXPECT_TRUE(frame(452.0f) == first);
    const std::vector<uint8_t> late = frame(490.5f);
    frame(451.0f);
    EXPECT_TRUE(frame(490.5f) == late);
}

TEST_F(LightShowShowTest, FramesShowTheLitFlockAndDiffer) {
    std::vector<uint8_t> previous;
    for (float beat : {438.0f, 452.0f, 468.0f, 480.0f, 495.0f}) {
        SCOPED_TRACE(beat);
        std::vector<uint8_t> pixels = frame(beat);
        selvara::test::writePng("pictures/lightshow/beat-" + std::to_string(int(beat)) + ".png", Width, Height, pixels);
        double sum = 0.0;
        size_t bright = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // Weighs the channels by how bright they look, with weights that sum to 1, so white
            // gives 255. Pure green gives about 150 and stays below the limit of 160.
            const double y = 0.299 * pixels[i] + 0.587 * pixels[i + 1] + 0.114 * pixels[i + 2];
            sum += y;
            if (y > 160.0) ++bright;
        }
        // The mean guards against a frame that is nearly black, which the count of bright pixels
        // alone would not describe.
        EXPECT_GT(sum / double(Width * Height), 20.0);
        // The glowing shells and the lattices are there, not a flat wash.
        EXPECT_GT(bright, size_t(Width * Height / 100));
        // The bounds are 2,560 and 128,000 of the 256,000 pixels.
        EXPECT_LT(bright, size_t(Width * Height / 2));
        EXPECT_FALSE(pixels == previous);
        // The pixels are not needed after the comparison, so they are moved. In the first round
        // previous is empty and the check above passes by itself.
        previous = std::move(pixels);
    }
}

TEST_F(LightShowShowTest, ABrokenVirusLayoutFailsTheLoadWithItsReason) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("lightshow_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    struct Case {
        const char* what;
        std::string scene;
        bool loads;
    };
    // The first case has to load: it shows that the small scene itself is good, so the others fail
    // for what they change.
    const Case cases[] = {
        {"twelve moving viruses", minimalScene(12, movingLayer), true},
        {"eleven viruses", minimalScene(11, movingLayer), false},
        {"a virus that does not move", minimalScene(12, [](int32_t k) {
             // Virus 5 gets a single x key, so its path has no length.
             return k == 5 ? virusLayer(1, {{3.0f, 190.0f}}) : movingLayer(k);
         }), false},
        {"a layer the virus mesh lacks", minimalScene(12, [](int32_t k) {
             return k == 9 ? virusLayer(3, {{0.0f, 186.0f}, {40.0f, 213.0f}}) : movingLayer(k);
         }), false},
        {"a null object among the viruses", minimalScene(12, [](int32_t k) {
             return k == 2 ? std::string("AddNullObject stray\n") : movingLayer(k);
         }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (directory / "scene.lws").string();
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the part reads it.
        std::ofstream(path) << c.scene;
        // The check below takes the first problem on the list, which has to belong to this case.
        LoadReport::clear();
        Ref<LightShow> broken(new LightShow);
        broken->sceneFile = path;
        registerPart("LightShow", broken, 434.0f, 498.0f);
        EXPECT_EQ(loadParts(), c.loads);
        // Done for failed loads as well, before the next case registers a part under the same
        // name.
        unloadParts();
        if (c.loads) continue;
        // Stops here when nothing was recorded, since front() on an empty list is undefined.
        ASSERT_FALSE(LoadReport::problems().empty());
        // rfind with position 0 can only match at the start, so this asks whether the message
        // begins with the path of the scene file.
        EXPECT_EQ(LoadReport::problems().front().rfind(path + ": ", 0), 0u) << LoadReport::problems().front();
    }
    LoadReport::clear();
    std::error_code error;
    // With an error code the call does not throw, so a directory that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(directory, error);
}
