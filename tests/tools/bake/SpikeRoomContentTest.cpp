// The spike room's content read back through the show's own readers: the item layout the part
// builds from, the robot's skeleton, the data file's twelve envelopes, a glow fade that never
// reaches 1, switches that flip on phrases and a box block that pumps to the timing sheet's pattern
// (the one the soundtrack plays).
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "demo/parts/PartDataReader.h"
#include "demo/parts/SpikeRoom.h"
#include "demo/parts/SpikeRoomControllers.h"
#include "demo/parts/SpikeRoomLayout.h"
#include "engine/animation/Envelope.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "meshes/RobotLayout.h"
#include "parts/SpikeRoom/SpikeRoomData.h"
#include "parts/SpikeRoom/SpikeRoomScene.h"
#include "parts/SpikeRoom/SpikeRoomTiming.h"
#include "render/BlitEngine.h"
#include "render/BlurEngine.h"
#include "render/GlowEngine.h"
#include "render/LightStreaksEngine.h"
#include "render/MotionBlurEngine.h"
#include "render/RadialBlurEngine.h"
#include "render/SSAOEngine.h"
#include "timing/TimingSheet.h"

using namespace greyfern;

namespace selvara::bake {
namespace {

// The scene text is designed once, but each call parses it into a new loader, so tests share no
// loader state. The load is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value.
Ref<LightwaveSceneLoader> readScene() {
    static const std::string text = designSpikeRoomScene().text();
    Ref<LightwaveSceneLoader> loader(new LightwaveSceneLoader(140.0f));
    std::istringstream in(text);
    EXPECT_TRUE(loader->load(in));
    return loader;
}

// The data file read as the part reads it.
std::vector<Ref<Envelope>> readData() {
    // The designed bytes go straight from the writer to the reader through memory, so this checks
    // that the two agree on the layout without touching the disk.
    std::istringstream in(designSpikeRoomData().bytes());
    BlitEngine blit;
    // The engines have to be in their slots before the read, since the reader is handed the blit
    // engine together with the file. They serve this one read and go with blit at the end of the
    // function.
    blit.engines[BlitEngine::DepthOfFieldBlurRecord].engine = Ref<MultiPassEngine>(new BlurEngine(nullptr));
    blit.engines[BlitEngine::GlowRecord].engine = Ref<MultiPassEngine>(new GlowEngine(nullptr));
    blit.engines[BlitEngine::LightStreaksRecord].engine = Ref<MultiPassEngine>(new LightStreaksEngine(nullptr));
    blit.engines[BlitEngine::AmbientOcclusionRecord].engine = Ref<MultiPassEngine>(new SSAOEngine(nullptr));
    blit.engines[BlitEngine::MotionBlurRecord].engine = Ref<MultiPassEngine>(new MotionBlurEngine(nullptr));
    blit.engines[BlitEngine::RadialBlurRecord].engine = Ref<MultiPassEngine>(new RadialBlurEngine(nullptr));
    PartDataReader reader;
    EXPECT_TRUE(reader.read(in, SpikeRoomData::Layout, blit)) << reader.problem;
    EXPECT_TRUE(blit.enabled[BlitEngine::MotionBlur] && blit.enabled[BlitEngine::DepthOfField]);
    EXPECT_TRUE(blit.enabled[BlitEngine::Glow]);
    // Nothing follows the last envelope.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    // The vector is a member of a local, which the language would copy on return; the move hands
    // the envelopes over instead.
    return std::move(reader.envelopes);
}

}  // namespace

TEST(SpikeRoomContent, TheSceneHoldsTheItemsThePartBuildsFrom) {
    Ref<LightwaveSceneLoader> loader = readScene();
    const std::vector<SceneItem>& items = loader->sceneItems();
    std::string problem;
    EXPECT_TRUE(SpikeRoom::checkSceneLayout(items, problem)) << problem;

    // Item ranges are half open: {7, 73} covers 66 items, as many as the robot has parts, and {73,
    // 80} covers the 7 box columns. A null object name means that the kind alone is checked.
    struct Range {
        int first, end, kind;
        const char* object;
    };
    const Range ranges[] = {{1, 2, SceneItemKind::ObjectLayer, "mirelingish_too.lwo:1"},
                            {2, 4, SceneItemKind::ObjectLayer, "virus.lwo:1"},
                            {4, 6, SceneItemKind::NullObject, nullptr},
                            {6, 7, SceneItemKind::ObjectLayer, "mogop.lwo:1"},
                            {7, 73, SceneItemKind::ObjectLayer, nullptr},
                            {73, 80, SceneItemKind::ObjectLayer, nullptr}};
    for (const Range& range : ranges)
        for (int i = range.first; i < range.end; ++i) {
            // Puts the item's index into the failure message, since the expectations below don't
            // print it.
            SCOPED_TRACE(i);
            EXPECT_EQ(items[size_t(i)].kind, range.kind);
            if (range.object) EXPECT_EQ(items[size_t(i)].name, range.object);
        }
    // Layer n of the robot and of the block is range n - 1; the block's columns stand on their own.
    for (int j = 0; j < SpikeRoomLayout::BoxColumnCount; ++j) {
        EXPECT_EQ(items[size_t(SpikeRoomLayout::FirstBoxItem + j)].layer, j + 1);
        // With no parent and no moving position, a column stands where the scene puts it.
        EXPECT_EQ(items[size_t(SpikeRoomLayout::FirstBoxItem + j)].parentIndex, -1);
        EXPECT_FALSE(items[size_t(SpikeRoomLayout::FirstBoxItem + j)].positionAnimated);
    }
    // The figure and the viruses exist over the whole part.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_LE(items[size_t(i)].channels[0]->firstKey()->time, spikeroom::Start);
        EXPECT_GE(items[size_t(i)].channels[0]->lastKey()->time, spikeroom::End);
    }
    // The worms reach 64 beats behind the head from the first beat.
    EXPECT_LE(items[4].channels[0]->firstKey()->time, spikeroom::Start - SpikeRoomLayout::WormLength);

    int cameras = 0, lights = 0;
    // The fixed items end at 79; cameras and lights are counted by kind from there on, so their
    // order is free. The number of cameras must match exactly, while the lights have a lower
    // limit.
    for (size_t i = 80; i < items.size(); ++i) {
        cameras += items[i].kind == SceneItemKind::Camera;
        lights += items[i].kind == SceneItemKind::Light;
    }
    EXPECT_EQ(cameras, spikeroom::CameraCount);
    EXPECT_GE(lights, 8);
}

TEST(SpikeRoomContent, TheRobotHangsFromItsPelvisAndTurnsAboutItsJoints) {
    Ref<LightwaveSceneLoader> loader = readScene();
    const std::vector<SceneItem>& items = loader->sceneItems();
    const auto& parts = robotParts();
    int roots = 0, animated = 0;
    for (int i = 0; i < RobotPartCount; ++i) {
        const SceneItem& item = items[size_t(SpikeRoomLayout::FirstRobotItem + i)];
        SCOPED_TRACE(parts[size_t(i)].name);
        EXPECT_EQ(item.layer, i + 1);
        // A parent in the robot's own list becomes a scene index by adding the first robot item.
        // The root's -1 is passed through as it is; shifted, it would name the item just before
        // the robot.
        EXPECT_EQ(item.parentIndex, parts[size_t(i)].parent < 0 ? -1 : SpikeRoomLayout::FirstRobotItem + parts[size_t(i)].parent);
        roots += item.parentIndex == -1;
        EXPECT_FLOAT_EQ(item.pivot.y, parts[size_t(i)].pivot[1]);
        animated += item.rotationAnimated;
    }
    EXPECT_EQ(roots, 1);
    // Pelvis, torso, head, thighs, shins, feet, upper arms and forearms move.
    EXPECT_EQ(animated, 13);
    // The pelvis carries the walk: its pivot stays over the floor at the robot's hip height.
    const SceneItem& pelvis = items[size_t(SpikeRoomLayout::FirstRobotItem)];
    // A step of 3.7 beats drifts against whole beats, so most samples fall between them and test
    // the interpolation as well as the keys.
    for (double beat = spikeroom::Start; beat < spikeroom::End; beat += 3.7) {
        EXPECT_NEAR(pelvis.channels[0]->evaluate(float(beat)), spikeroom::robotPosition(beat).x, 0.05f);
        // The height tolerance is far wider than the one for x, which leaves room for the hips to
        // rise and sink with the walk.
        EXPECT_NEAR(pelvis.channels[1]->evaluate(float(beat)), 3.0f * spikeroom::RobotScale, 0.6f);
    }
}

TEST(SpikeRoomContent, TheGlowFadeStaysBelowOneEvenWhenAskedForMore) {
    std::vector<Ref<Envelope>> envelopes = readData();
    ASSERT_EQ(envelopes.size(), size_t(SpikeRoomData::Count));
    const Envelope& fade = *envelopes[SpikeRoomData::PostFade];
    float highest = 0.0f;
    // The curve is sampled every hundredth of a beat because an eased span can rise above both of
    // its keys; checking the key values alone would miss that.
    for (float beat = 200.0f; beat < 380.0f; beat += 0.01f) highest = std::max(highest, fade.evaluate(beat));
    EXPECT_LE(highest, MaxPostFade);
    // The lower limit keeps a fade that is simply zero from passing.
    EXPECT_GT(highest, 0.3f);

    // A curve that overshoots 1 between eased keys is cut down to linear spans under the ceiling.
    Curve wild;
    // The keys go over the ceiling at beat 1 and below zero at beat 2, in different curve shapes,
    // so both limits and the spans between them are tried.
    wild.key(0, 0.2f, CurveShape::Hermite).ease(1, 1.5f).key(2, -0.3f, CurveShape::TCB).step(3, 0.95f);
    // A linear continuation can run on past the last key, which is why the sampling below goes on
    // to beat 5 although the keys end at 3. It also starts a beat before the first key.
    wild.postBehavior = CurveBehavior::Linear;
    clampPostFade(wild);
    DataFileWriter file;
    // The clamped curve is written and read back, so the limits are tested on the engine's own
    // evaluation and not on the design's curve type.
    file.writeEnvelope(wild);
    std::istringstream in(file.bytes());
    Ref<Envelope> clamped(new Envelope);
    ASSERT_TRUE(clamped->read(in));
    for (float beat = -1.0f; beat < 5.0f; beat += 0.01f) {
        EXPECT_LE(clamped->evaluate(beat), MaxPostFade) << beat;
        EXPECT_GE(clamped->evaluate(beat), 0.0f) << beat;
    }
}

TEST(SpikeRoomContent, SwitchesFlipOnPhrasesAndCutsChooseTheFourCameras) {
    std::vector<Ref<Envelope>> envelopes = readData();
    for (int32_t index : {SpikeRoomData::VirusSwitch, SpikeRoomData::FigureSwitch}) {
        const Envelope& flip = *envelopes[size_t(index)];
        // Seeded with the value at the start, so the first sample does not count as a flip.
        float previous = flip.evaluate(float(spikeroom::Start));
        int flips = 0;
        for (float beat = float(spikeroom::Start); beat < float(spikeroom::End); beat += 0.25f) {
            const float value = flip.evaluate(beat);
            // The comparison is exact on purpose: a switch that eased from 0 to 1 would show
            // values in between and fail.
            EXPECT_TRUE(value == 0.0f || value == 1.0f) << beat;
            if (value != previous) {
                ++flips;
                // A flip must show up a whole number of 16-beat phrases after the start; one first
                // seen 16.25 beats in leaves 0.25 and fails. Changes are noticed to within a
                // quarter of a beat.
                EXPECT_EQ(std::fmod(beat - spikeroom::Start, 16.0), 0.0) << beat;
            }
            previous = value;
        }
        EXPECT_GE(flips, 3) << index;
    }
    const Envelope& cut = *envelopes[SpikeRoomData::CameraSwitch];
    for (float beat = float(spikeroom::Start); beat < float(spikeroom::End); beat += 0.5f) {
        EXPECT_GE(cut.evaluate(beat), 0.0f);
        // The upper limit is exclusive, as cameras are numbered from 0.
        EXPECT_LT(cut.evaluate(beat), float(spikeroom::CameraCount));
    }
}

TEST(SpikeRoomContent, TheBlockRaisesTheBoxTheSoundtrackPlaysOnEveryStep) {
    // The soundtrack plays the timing sheet's pattern; the part raises its own boxes.
    EXPECT_EQ(std::vector<int>(SpikeRoomLayout::BoxPattern.begin(), SpikeRoomLayout::BoxPattern.end()),
              std::vector<int>(timing::BoxPattern.begin(), timing::BoxPattern.end()));
    EXPECT_EQ(SpikeRoomLayout::BoxStep, float(timing::BoxPatternStep));
    EXPECT_EQ(SpikeRoomLayout::BoxPhrase, float(timing::BoxPatternPeriod));
    EXPECT_EQ(SpikeRoomLayout::BoxBlockStart, float(timing::BoxPatternSpan.start));
    EXPECT_EQ(SpikeRoomLayout::BoxBlockEnd, float(timing::BoxPatternSpan.end));

    BoxScaleOp op(true, 0.0f, 1.0f);
    std::vector<Ref<Envelope>> boxes;
    for (int box = 0; box < 7; ++box) boxes.push_back(op.boxEnvelope(box));
    for (double beat = timing::BoxPatternSpan.start; beat < timing::BoxPatternSpan.end; beat += timing::BoxPatternStep) {
        // The value is the number of the box that is up during this step. The loop below demands
        // that this box stands above zero and the other six do not, so a box left up from the step
        // before fails too.
        const int played = timing::boxPatternValueAt(beat);
        for (int box = 0; box < 7; ++box)
            EXPECT_EQ(boxes[size_t(box)]->evaluate(float(beat) + 0.1f) > 0.0f, box == played) << beat << " " << box;
    }
}

}  // namespace selvara::bake
