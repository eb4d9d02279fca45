// The bell part's content as the engine's readers see it: twenty bell parts first, bodies hanging from
// their pivots, every shaken part animated; a full settings block and the six envelopes in the order
// the part reads them, pulsing on the tenor's strikes and cutting on the schedule.
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "demo/parts/PartDataLayout.h"
#include "engine/animation/Envelope.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "parts/Churchbells/ChurchbellsData.h"
#include "parts/Churchbells/ChurchbellsScene.h"
#include "parts/Churchbells/ChurchbellsTiming.h"
#include "timing/TimingSheet.h"

using namespace greyfern;

namespace selvara::bake {
namespace {

TEST(ChurchbellsContent, SceneStartsWithTwentyBellPartsThenCamerasAndLights) {
    LightwaveSceneLoader loader(140.0f);
    std::istringstream in(designChurchbellsScene().text());
    ASSERT_TRUE(loader.load(in));
    const std::vector<SceneItem>& items = loader.sceneItems();
    ASSERT_GT(items.size(), size_t(ChurchbellsPartCount));
    for (int i = 0; i < ChurchbellsPartCount; ++i) {
        SCOPED_TRACE(i);
        const SceneItem& item = items[size_t(i)];
        EXPECT_EQ(item.kind, SceneItemKind::ObjectLayer);
        ASSERT_TRUE(item.layer >= 1 && item.layer <= 6);
        EXPECT_TRUE(item.parentIndex >= -1 && item.parentIndex < ChurchbellsPartCount);
        if (item.parentIndex >= 0) {
            EXPECT_EQ(items[size_t(item.parentIndex)].parentIndex, -1);
        }
        // The shakes add to position (and heading): only an animated part keeps them offsets.
        if (item.layer >= 3) {
            EXPECT_TRUE(item.positionAnimated);
        }
        if (item.layer == 6) {
            EXPECT_TRUE(item.rotationAnimated);
        }
        if (item.layer == 1) {
            EXPECT_EQ(item.parentIndex, -1);
            EXPECT_GT(item.pivot.y, 2.0f) << "a body hangs from its loop";
            EXPECT_TRUE(item.rotationAnimated);
        }
    }
    EXPECT_EQ(items[19].layer, 1);
    int cameras = 0, lights = 0;
    for (const SceneItem& item : items) {
        cameras += item.kind == SceneItemKind::Camera;
        lights += item.kind == SceneItemKind::Light;
        if (item.kind == SceneItemKind::Light && item.lightType == 5) {
            EXPECT_GT(item.coneAngle, 0.0f);
        }
    }
    EXPECT_EQ(cameras, churchbells::CameraCount);
    EXPECT_GE(lights, 3);
}

TEST(ChurchbellsContent, ShakesPulseOnTheStrikesAndTheSwitchCutsOnTheSchedule) {
    std::istringstream in(designChurchbellsData().bytes());
    in.seekg(DataFileWriter::SettingsBlockSize);
    Ref<Envelope> envelopes[ChurchbellsData::Count];
    for (Ref<Envelope>& envelope : envelopes) {
        envelope = new Envelope;
        ASSERT_TRUE(envelope->read(in));
        EXPECT_GT(envelope->keyCount(), 0);
    }
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());

    for (const timing::Accent& strike : timing::bellStrikes()) {
        if (strike.beat < churchbells::Start || strike.beat >= churchbells::End) continue;
        SCOPED_TRACE(strike.beat);
        const float beat = float(strike.beat);
        // The rings follow the strike up the bell, half a beat apart; the spikes jump with it.
        EXPECT_GT(envelopes[ChurchbellsData::Ring0]->evaluate(beat), 0.2f);
        EXPECT_NEAR(envelopes[ChurchbellsData::Ring1]->evaluate(beat), 0.0f, 1e-4f);
        EXPECT_GT(envelopes[ChurchbellsData::Ring1]->evaluate(beat + 0.5f), 0.2f);
        EXPECT_GT(envelopes[ChurchbellsData::Ring2]->evaluate(beat + 1.0f), 0.2f);
        EXPECT_GT(envelopes[ChurchbellsData::Spike]->evaluate(beat), 0.3f);
        EXPECT_NEAR(envelopes[ChurchbellsData::Spike]->evaluate(beat - 0.02f), 0.0f, 1e-4f);
        EXPECT_NEAR(envelopes[ChurchbellsData::Ring0]->evaluate(beat + 2.5f), 0.0f, 1e-4f);
        // Gamma flashes on the phrase strikes only.
        const float gamma = envelopes[ChurchbellsData::Gamma]->evaluate(beat);
        if (strike.strength >= 1.0f)
            EXPECT_GT(gamma, 1.2f);
        else
            EXPECT_NEAR(gamma, 1.0f, 1e-4f);
    }
    const Envelope& cuts = *envelopes[ChurchbellsData::CameraSwitch];
    for (size_t i = 0; i < churchbells::Cuts.size(); ++i) {
        const float beat = float(churchbells::Cuts[i].beat);
        EXPECT_EQ(int(std::floor(cuts.evaluate(beat))), churchbells::Cuts[i].camera) << i;
        if (i > 0) {
            EXPECT_EQ(int(std::floor(cuts.evaluate(beat - 0.01f))), churchbells::Cuts[i - 1].camera) << i;
        }
    }
}

}  // namespace
}  // namespace selvara::bake
