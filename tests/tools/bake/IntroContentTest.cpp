// The content tool's scene and data-file writers read back through the engine's own readers, and
// the Intro's baked content checked for what the part relies on: five paths first, cameras, lights,
// a full settings block and eight complete envelopes whose cuts and shapes follow the schedule.
#include <sstream>

#include <gtest/gtest.h>

#include "data/DataFileWriter.h"
#include "demo/parts/PartDataReader.h"
#include "engine/animation/Envelope.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "render/BlitEngine.h"
#include "render/GlowEngine.h"
#include "render/RadialBlurEngine.h"
#include "parts/Intro/IntroData.h"
#include "parts/Intro/IntroScene.h"
#include "parts/Intro/IntroTiming.h"
#include "scenes/LwsWriter.h"
#include "support/PartDataFiles.h"
#include "timing/TimingSheet.h"

using namespace greyfern;

namespace selvara::bake {
namespace {

// Round-trips content through text or bytes and checks what the engine's readers make of it. Two
// tests feed the writers small hand-made input, so a fault in the format shows up apart from the
// Intro's design; the other two read the Intro's real scene and data file. Scene items come back
// in the order they were added, which is what lets the checks address them by index. In the data
// file the settings block comes first and the envelopes follow in the same stream, so each read
// has to stop exactly where the next begins.
Ref<LightwaveSceneLoader> readScene(const LwsWriter& writer) {
    Ref<LightwaveSceneLoader> loader(new LightwaveSceneLoader(140.0f));
    std::istringstream in(writer.text());
    // A fatal assertion cannot be used here, because the function returns a value.
    EXPECT_TRUE(loader->load(in));
    return loader;
}

TEST(LwsWriter, ItemsChannelsParentsAndLightsReadBack) {
    LwsWriter writer;
    // The returned number is the item's handle for the later calls and, as the checks below show,
    // its index in the loaded scene.
    int path = writer.addNullObject("path");
    writer.setChannel(path, Channel::X, Curve().key(0, 1.0f).key(3.5, 4.0f, CurveShape::TCB));
    int layer = writer.addObjectLayer("Objects/box.lwo", 2);
    writer.setParent(layer, path);
    // Position 1, 2, 3 and then 0.5 for the first rotation channel; channels 2 and 3 are read back
    // below.
    writer.place(layer, 1, 2, 3, 0.5f);
    writer.setPivot(layer, 0.0f, 2.25f, -0.5f);
    LwsLight light;
    light.name = "rake";
    light.type = LwsLightType::Spot;
    light.color[1] = 0.5f;
    light.range = 12.0f;
    // Written in degrees and read back in radians: 30 degrees is 0.5235988.
    light.coneAngle = 30.0f;
    light.intensityCurve.key(0, 0.0f).key(32, 2.0f);
    writer.addLight(light);
    writer.addCamera();

    Ref<LightwaveSceneLoader> loader = readScene(writer);
    const std::vector<SceneItem>& items = loader->sceneItems();
    // Fatal, because the checks below index all four items.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].kind, SceneItemKind::NullObject);
    EXPECT_EQ(items[0].name, "path");
    ASSERT_TRUE(items[0].channels[0]);
    ASSERT_EQ(items[0].channels[0]->keyCount(), 2);
    // Beats go out as seconds and come back as beats.
    EXPECT_NEAR(items[0].channels[0]->lastKey()->time, 3.5f, 1e-5f);
    EXPECT_EQ(items[0].channels[0]->lastKey()->shape, CurveShape::TCB);
    EXPECT_TRUE(items[0].positionAnimated);
    EXPECT_EQ(items[1].kind, SceneItemKind::ObjectLayer);
    EXPECT_EQ(items[1].layer, 2);
    EXPECT_EQ(items[1].parentIndex, 0);
    EXPECT_FLOAT_EQ(items[1].channels[2]->evaluate(0), 3.0f);
    EXPECT_FLOAT_EQ(items[1].channels[3]->evaluate(0), 0.5f);
    // Channels 6 to 8 are the scale. None was set, so an object must come back at its natural size
    // of 1 and not at 0.
    EXPECT_FLOAT_EQ(items[1].channels[7]->evaluate(0), 1.0f);
    EXPECT_FLOAT_EQ(items[1].pivot.y, 2.25f);
    EXPECT_FLOAT_EQ(items[1].pivot.z, -0.5f);
    // The pivot was set on the layer only; its parent must not pick it up.
    EXPECT_EQ(items[0].pivot.y, 0.0f);
    EXPECT_EQ(items[2].kind, SceneItemKind::Light);
    EXPECT_EQ(items[2].name, "rake");
    EXPECT_EQ(items[2].lightType, LwsLightType::Spot);
    EXPECT_FLOAT_EQ(items[2].lightColor.y, 0.5f);
    EXPECT_FLOAT_EQ(items[2].lightRange, 12.0f);
    EXPECT_NEAR(items[2].coneAngle, 0.5235988f, 1e-6f);
    ASSERT_TRUE(items[2].intensityEnvelope);
    EXPECT_NEAR(items[2].intensityEnvelope->evaluate(32), 2.0f, 1e-5f);
    EXPECT_EQ(items[3].kind, SceneItemKind::Camera);
    // A camera has position and rotation but no scale, hence six channels where an object has
    // more.
    EXPECT_EQ(items[3].channelCount, 6);
}

TEST(DataFileWriter, SettingsBlockAndEnvelopeRecordsReadBack) {
    // The values differ from field to field, so a value written to the wrong offset does not match
    // by chance.
    CompositeSettings settings;
    settings.lutFade = 0.75f;
    settings.gammaParams[1] = 1.25f;
    settings.enabled[Effect::Glow] = true;
    settings.enabled[Effect::DepthOfField] = true;
    settings.passes[Effect::Glow] = 3;
    settings.glowColor[3] = 1.5f;
    settings.radialOrigin[1] = 0.25f;
    DataFileWriter writer;
    writer.writeSettings(settings);
    // The block has a fixed size. Fatal, since an envelope written after a block of the wrong
    // length would be read from the wrong place.
    ASSERT_EQ(writer.bytes().size(), DataFileWriter::SettingsBlockSize);
    // The second key is a step: the curve holds 1 from beat 2 and jumps to 3 at beat 6.
    writer.writeEnvelope(Curve().key(2, 1.0f).step(6, 3.0f), 7);

    std::istringstream in(writer.bytes());
    BlitEngine blit;
    // The settings read back include values held by the glow and radial blur engines, so these are
    // put in place before the read.
    test::addStandInEngines(blit);
    ASSERT_TRUE(blit.read(in));
    EXPECT_FLOAT_EQ(blit.lutFade, 0.75f);
    EXPECT_FLOAT_EQ(blit.gammaParams[1], 1.25f);
    EXPECT_EQ(blit.passes[BlitEngine::Glow], 3);
    // The two enabled effects each contribute one bit, giving 6.
    EXPECT_EQ(blit.variant, 2 + 4);
    EXPECT_FLOAT_EQ(blit.glow().color[3], 1.5f);
    EXPECT_FLOAT_EQ(blit.radialBlur().origin[1], 0.25f);
    Envelope envelope;
    ASSERT_TRUE(envelope.read(in));
    EXPECT_EQ(envelope.tag, 7);
    EXPECT_EQ(envelope.keyCount(), 2);
    // A linear ramp between the keys would already be at 2.95 here, so this tells a step from a
    // ramp.
    EXPECT_FLOAT_EQ(envelope.evaluate(5.9f), 1.0f);
    EXPECT_FLOAT_EQ(envelope.evaluate(6.0f), 3.0f);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}

TEST(IntroContent, SceneStartsWithFivePathsThenCamerasAndLights) {
    Ref<LightwaveSceneLoader> loader = readScene(designIntroScene());
    const std::vector<SceneItem>& items = loader->sceneItems();
    // Fatal, so that the loop can index items 0 to 4.
    ASSERT_GT(items.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        for (int c = 0; c < 3; ++c) {
            ASSERT_TRUE(items[size_t(k)].channels[c]);
            EXPECT_GE(items[size_t(k)].channels[c]->keyCount(), 2);
            // Exact comparison: a path starts at time zero itself, not merely near it.
            EXPECT_EQ(items[size_t(k)].channels[c]->firstKey()->time, 0.0f);
            // All three axes must end together with x, or one coordinate would stop while the
            // others still move.
            EXPECT_EQ(items[size_t(k)].channels[c]->lastKey()->time, items[size_t(k)].channels[0]->lastKey()->time);
        }
    }
    int cameras = 0, lights = 0;
    for (const SceneItem& item : items) {
        cameras += item.kind == SceneItemKind::Camera;
        lights += item.kind == SceneItemKind::Light;
    }
    EXPECT_EQ(cameras, intro::CameraCount);
    EXPECT_GE(lights, 1);
}

TEST(IntroContent, DataFileHoldsSettingsAndEightCompleteEnvelopes) {
    DataFileWriter file = designIntroData();
    std::istringstream in(file.bytes());
    BlitEngine blit;
    test::addStandInEngines(blit);
    PartDataReader reader;
    ASSERT_TRUE(reader.read(in, IntroData::Layout, blit)) << reader.problem;
    // Fatal, because the envelopes are picked by index below.
    ASSERT_EQ(reader.envelopes.size(), 8u);
    for (const Ref<Envelope>& envelope : reader.envelopes) EXPECT_GT(envelope->keyCount(), 0);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    const auto& envelopes = reader.envelopes;

    const Envelope& morph = *envelopes[IntroData::Morph];
    // The morph is still at 0 on the drop, reaches 4 by beat 100 and 5 by beat 128.
    EXPECT_FLOAT_EQ(morph.evaluate(32), 0.0f);
    EXPECT_FLOAT_EQ(morph.evaluate(100), 4.0f);
    EXPECT_FLOAT_EQ(morph.evaluate(128), 5.0f);
    // Every splat (phase below 5) has landed before the cloud takes over.
    EXPECT_GE(envelopes[IntroData::Splat]->evaluate(31.0f), 5.0f);
    // The phase starts below zero, so it has yet to reach its first splat when the part opens.
    EXPECT_LT(envelopes[IntroData::Splat]->evaluate(0.0f), 0.0f);
    // Cuts on the schedule's beats, each camera from exactly its beat.
    const Envelope& cuts = *envelopes[IntroData::CameraSwitch];
    for (size_t i = 0; i < intro::Cuts.size(); ++i) {
        EXPECT_EQ(int(std::floor(cuts.evaluate(float(intro::Cuts[i].beat)))), intro::Cuts[i].camera) << i;
        if (i > 0) {
            // A hundredth of a beat earlier the previous camera still holds, so the cut is neither
            // early nor blended.
            EXPECT_EQ(int(std::floor(cuts.evaluate(float(intro::Cuts[i].beat) - 0.01f))), intro::Cuts[i - 1].camera) << i;
        }
    }
    // The gamma flash lands on the drop, the beat the timing sheet drops in.
    EXPECT_EQ(timing::event("drop").beats.start, intro::Drop);
    EXPECT_GT(envelopes[IntroData::Gamma]->evaluate(32.0f), 1.5f);
    // Eight beats after the drop the flash has decayed to the neutral gamma of 1.
    EXPECT_NEAR(envelopes[IntroData::Gamma]->evaluate(40.0f), 1.0f, 1e-3f);
}

}  // namespace
}  // namespace selvara::bake
