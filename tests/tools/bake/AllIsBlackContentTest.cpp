// The dark section's baked content read back through the show's own readers: the scene passes the
// part's layout check, the words land on the lead's notes, the path skims the ground without touching
// it and lays the rails end to end, and the data file holds exactly what the part reads.
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "demo/parts/AllIsBlack.h"
#include "demo/parts/PartDataLayout.h"
#include "demo/parts/PartDataReader.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "parts/AllIsBlack/AllIsBlackData.h"
#include "parts/AllIsBlack/AllIsBlackPath.h"
#include "parts/AllIsBlack/AllIsBlackScene.h"
#include "parts/AllIsBlack/AllIsBlackTiming.h"
#include "parts/TerrainMaterial.h"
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

Ref<LightwaveSceneLoader> readScene() {
    Ref<LightwaveSceneLoader> loader(new LightwaveSceneLoader(140.0f));
    std::istringstream in(designAllIsBlackScene().text());
    EXPECT_TRUE(loader->load(in));
    return loader;
}

TEST(AllIsBlackContent, ScenePassesThePartsLayoutCheckWithCamerasAndALight) {
    Ref<LightwaveSceneLoader> loader = readScene();
    const std::vector<SceneItem>& items = loader->sceneItems();
    std::string problem;
    EXPECT_TRUE(AllIsBlack::checkSceneLayout(items, problem)) << problem;
    for (int32_t i = AllIsBlack::FirstTextItem; i < AllIsBlack::FirstTextItem + AllIsBlack::TextItemCount; ++i) {
        EXPECT_EQ(items[size_t(i)].layer, i) << i;
        // Keys at more than one time: every word gets its show span.
        EXPECT_LT(items[size_t(i)].channels[0]->firstKey()->time, items[size_t(i)].channels[0]->lastKey()->time) << i;
    }
    int cameras = 0, lights = 0;
    for (const SceneItem& item : items) {
        cameras += item.kind == SceneItemKind::Camera;
        lights += item.kind == SceneItemKind::Light;
    }
    EXPECT_EQ(cameras, allisblack::CameraCount);
    EXPECT_GE(lights, 1);
}

TEST(AllIsBlackContent, EveryNoteTheLeadSingsBringsAWord) {
    Ref<LightwaveSceneLoader> loader = readScene();
    const std::vector<SceneItem>& items = loader->sceneItems();
    for (double note : timing::wordNoteBeats()) {
        int words = 0;
        for (int32_t i = AllIsBlack::FirstTextItem; i < AllIsBlack::FirstTextItem + AllIsBlack::TextItemCount; ++i)
            words += std::fabs(items[size_t(i)].channels[6]->firstKey()->time - float(note)) < 1e-3f;
        EXPECT_EQ(words, 1) << note;
    }
    // Every word appears inside the section and is gone before it ends.
    for (int32_t i = AllIsBlack::FirstTextItem; i < AllIsBlack::FirstTextItem + AllIsBlack::TextItemCount; ++i) {
        EXPECT_GE(items[size_t(i)].channels[0]->firstKey()->time, 354.0f) << i;
        EXPECT_LE(items[size_t(i)].channels[0]->lastKey()->time + 2.0f, 434.0f) << i;
    }
}

TEST(AllIsBlackContent, PathSkimsTheGroundAndLaysTheRailsEndToEnd) {
    Ref<LightwaveSceneLoader> loader = readScene();
    const SceneItem& path = loader->sceneItems()[size_t(AllIsBlack::PathItem)];
    for (double beat = 354.0; beat <= 434.0; beat += 0.25) {
        const Vector3 designed = allisblack::virusPosition(beat);
        const Vector3 keyed(path.channels[0]->evaluate(float(beat)), path.channels[1]->evaluate(float(beat)),
                            path.channels[2]->evaluate(float(beat)));
        EXPECT_LT((keyed - designed).length(), 0.05f) << beat;
        // Clear of the ground, and low enough for its light (range 20) to reach it.
        const float above = designed.y - allisblack::groundHeight(designed.x, designed.z);
        EXPECT_GT(above, 1.5f) << beat;
        if (beat >= 362.0 && beat <= 428.0) {
            EXPECT_LT(above, 8.0f) << beat;
        }
    }
    // The rail segments (five units long) laid every two beats join into one track.
    for (double beat = 366.0; beat < 374.0; beat += 2.0)
        EXPECT_NEAR(allisblack::virusDistance(beat + 2.0) - allisblack::virusDistance(beat), 5.0, 1e-3) << beat;
}

TEST(AllIsBlackContent, DataFileHoldsWhatThePartReadsAndNothingMore) {
    const std::string bytes = designAllIsBlackData().bytes();
    std::istringstream in(bytes);
    BlitEngine blit;
    blit.engines[BlitEngine::DepthOfFieldBlurRecord].engine = Ref<MultiPassEngine>(new BlurEngine(nullptr));
    blit.engines[BlitEngine::GlowRecord].engine = Ref<MultiPassEngine>(new GlowEngine(nullptr));
    blit.engines[BlitEngine::LightStreaksRecord].engine = Ref<MultiPassEngine>(new LightStreaksEngine(nullptr));
    blit.engines[BlitEngine::AmbientOcclusionRecord].engine = Ref<MultiPassEngine>(new SSAOEngine(nullptr));
    blit.engines[BlitEngine::MotionBlurRecord].engine = Ref<MultiPassEngine>(new MotionBlurEngine(nullptr));
    blit.engines[BlitEngine::RadialBlurRecord].engine = Ref<MultiPassEngine>(new RadialBlurEngine(nullptr));
    PartDataReader reader;
    ASSERT_TRUE(reader.read(in, AllIsBlackData::Layout, blit)) << reader.problem;
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    EXPECT_TRUE(blit.enabled[BlitEngine::MotionBlur] && blit.enabled[BlitEngine::DepthOfField]);

    const TerrainMaterial material = nightTerrainMaterial();
    const float* groups[5] = {material.grass, material.dirt, material.rock, material.snow, material.mapStrength};
    ASSERT_EQ(reader.floats.size(), 20u);
    for (int g = 0; g < 5; ++g)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(reader.floats[size_t(g * 4 + i)], groups[g][i]);

    const Envelope& cuts = *reader.envelopes[AllIsBlackData::CameraSwitch];
    for (const allisblack::Cut& cut : allisblack::Cuts)
        EXPECT_EQ(int(std::floor(cuts.evaluate(float(cut.beat)))), cut.camera) << cut.beat;
    // The grade takes over fully inside both radial-blur windows.
    const Envelope& lut = *reader.envelopes[AllIsBlackData::LutFade];
    for (float beat : {370.0f, 398.0f}) EXPECT_NEAR(lut.evaluate(beat), 1.0f, 1e-4f) << beat;
    EXPECT_GT(reader.envelopes[AllIsBlackData::Gamma]->evaluate(372.5f), 1.5f);
}

}  // namespace
}  // namespace selvara::bake
