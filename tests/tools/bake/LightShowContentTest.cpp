// The light show's content read back through the show's own readers: the data file in the part's
// layout, the scene clock its two envelopes give against the clock the content was designed on, the
// virus items the part checks, the flock low over the terrain, and every shot's camera looking at it.
#include <algorithm>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "demo/parts/LightShow.h"
#include "demo/parts/PartDataReader.h"
#include "engine/animation/Controllers.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/scene/Camera.h"
#include "meshes/Terrain.h"
#include "parts/LightShow/LightShowData.h"
#include "parts/LightShow/LightShowScene.h"
#include "parts/LightShow/LightShowTiming.h"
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

namespace selvara::bake::lightshow {
namespace {

// Holds one finished read. The two flags are kept apart because a file can parse completely and
// still carry extra bytes after the last thing the layout asks for.
struct Data {
    PartDataReader reader;
    bool complete = false;
    bool exhausted = false;
};

// The lambda runs once, on the first call, and later calls return the same object, so the tests
// share one read. Only the result leaves the lambda; the blit engine and its six records exist
// just for the read.
const Data& data() {
    static Data d = [] {
        Data result;
        BlitEngine blit;
        blit.engines[BlitEngine::DepthOfFieldBlurRecord].engine = Ref<MultiPassEngine>(new BlurEngine(nullptr));
        blit.engines[BlitEngine::GlowRecord].engine = Ref<MultiPassEngine>(new GlowEngine(nullptr));
        blit.engines[BlitEngine::LightStreaksRecord].engine = Ref<MultiPassEngine>(new LightStreaksEngine(nullptr));
        blit.engines[BlitEngine::AmbientOcclusionRecord].engine = Ref<MultiPassEngine>(new SSAOEngine(nullptr));
        blit.engines[BlitEngine::MotionBlurRecord].engine = Ref<MultiPassEngine>(new MotionBlurEngine(nullptr));
        blit.engines[BlitEngine::RadialBlurRecord].engine = Ref<MultiPassEngine>(new RadialBlurEngine(nullptr));
        std::istringstream in(designData().bytes());
        result.complete = result.reader.read(in, LightShowData::Layout, blit);
        // Peeking also gives end of file on a stream that has already failed, so this flag means
        // something only together with the one above. That is why the test asserts completeness
        // first.
        result.exhausted = in.peek() == std::char_traits<char>::eof();
        return result;
    }();
    return d;
}

// Loads the designed scene from text in memory on the first call and keeps it for the rest of the
// run, so items referenced by one test stay valid for the others.
const LightwaveSceneLoader& scene() {
    static Ref<LightwaveSceneLoader> loader = [] {
        Ref<LightwaveSceneLoader> l(new LightwaveSceneLoader(140.0f));
        std::istringstream in(designScene().text());
        l->load(in);
        return l;
    }();
    return *loader;
}

// Evaluates both stored envelopes at the beat and lets the part's own function combine them, so
// the tests measure the clock by the part's formula and not by a copy of it.
float clockAt(float beat) {
    const auto& envelopes = data().reader.envelopes;
    return LightShow::sceneTime(envelopes[LightShowData::TimeOffset]->evaluate(beat),
                                envelopes[LightShowData::TimeScale]->evaluate(beat), beat);
}

}  // namespace

// The first check is fatal because the later ones index envelopes and floats that only a complete
// read fills in.
TEST(LightShowContent, DataFileHoldsTheFourEnvelopesAndTheTerrainMaterialAndNothingMore) {
    ASSERT_TRUE(data().complete) << data().reader.problem;
    EXPECT_TRUE(data().exhausted);
    ASSERT_EQ(data().reader.envelopes.size(), size_t(LightShowData::Count));
    const TerrainMaterial material = terrainMaterial();
    // The order of this array is the order in the file, four floats to a group. The second snow
    // value, for instance, is group 3, component 1, and so float 13.
    const float* groups[5] = {material.grass, material.dirt, material.rock, material.snow, material.mapStrength};
    for (int g = 0; g < 5; ++g)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(data().reader.floats[size_t(g * 4 + i)], groups[g][i]);
    // The clock starts neutral on the impact.
    EXPECT_FLOAT_EQ(clockAt(434.0f), 434.0f);
}

TEST(LightShowContent, TheStoredClockIsTheDesignedOneRunningForwardsWithSlowMotionAndARush) {
    float previous = clockAt(434.0f);
    float worst = 0.0f;
    // The repeated addition of 0.05 gathers a little rounding error, which does no harm: both
    // clocks are evaluated at the same beat, whatever its exact value.
    for (float beat = 434.05f; beat < 498.0f; beat += 0.05f) {
        const float time = clockAt(beat);
        worst = std::max(worst, std::fabs(time - float(sceneTimeAt(beat))));
        // The comparison is strict, so a clock that merely stands still between two samples fails
        // as well as one that runs backwards.
        EXPECT_GT(time, previous) << beat;
        previous = time;
    }
    EXPECT_LT(worst, 0.01f);
    // The crashes of the phrases play slowly, the fill fast.
    for (double crash : {450.0, 466.0, 482.0}) EXPECT_NEAR(clockAt(float(crash) + 1.0f) - clockAt(float(crash)), 0.3f, 0.01f);
    // The fill runs at double speed: one beat of music moves the scene on by two, against 0.3 in
    // the beat after a crash.
    EXPECT_NEAR(clockAt(497.0f) - clockAt(496.0f), 2.0f, 0.01f);
}

// Samples the switch envelope every quarter beat and treats a change in its whole part as a cut,
// so 2.7 still means camera 2.
TEST(LightShowContent, CutsFallOnHalfPhrasesAndTheFill) {
    const Envelope& cameraSwitch = *data().reader.envelopes[LightShowData::CameraSwitch];
    int cameras = 0;
    for (const SceneItem& item : scene().sceneItems()) cameras += item.kind == SceneItemKind::Camera;
    // Quarter steps are exact in floating point, which is what allows the equality tests on beats
    // below.
    for (float beat = 434.0f; beat < 498.0f; beat += 0.25f) {
        const int camera = int(std::floor(cameraSwitch.evaluate(beat)));
        const int before = int(std::floor(cameraSwitch.evaluate(beat - 0.25f)));
        EXPECT_LT(camera, cameras);
        // The first sample is left out because its predecessor lies before the part begins. Beat
        // 442 passes as 8 beats in; beat 494 is 60 beats in, leaving 4 over, so it needs its own
        // exception.
        if (beat > 434.0f && camera != before) {
            const bool halfPhrase = std::fmod(beat - 434.0f, 8.0f) == 0.0f;
            EXPECT_TRUE(halfPhrase || beat == 494.0f) << beat;
        }
    }
}

TEST(LightShowContent, VirusesFlyLowOverTheTerrainAndPassThePartsCheck) {
    const std::vector<SceneItem>& items = scene().sceneItems();
    ASSERT_EQ(LightShow::virusLayoutProblem(items, 2), "");
    for (int k = FirstVirusItem; k < FirstVirusItem + VirusCount; ++k) {
        const SceneItem& item = items[size_t(k)];
        // The keys must span the whole part in scene time, not in beats, since the clock between
        // the two runs slow and fast. The last beat is therefore converted before it is compared.
        EXPECT_LE(item.channels[0]->firstKey()->time, 434.0f);
        EXPECT_GE(item.channels[0]->lastKey()->time, float(sceneTimeAt(498.0)));
        for (float t = 434.0f; t < float(sceneTimeAt(498.0)); t += 0.25f) {
            const float x = item.channels[0]->evaluate(t), z = item.channels[2]->evaluate(t);
            // Height is taken relative to the terrain directly below the virus, so a path over a
            // hill has to rise with it to stay inside the band.
            const float above = item.channels[1]->evaluate(t) - terrainMeshHeight(x, z);
            // Its spikes reach 1.6 from its centre; its light reaches 15, and its lattice is sharp only
            // well inside that.
            ASSERT_TRUE(above > 1.6f && above < 10.0f) << "virus " << k << " at " << t << " is " << above << " up";
        }
    }
}

// Rebuilds the part's cameras from the scene and checks each half beat through the camera that the
// switch envelope selects, at the scene time that the clock gives.
TEST(LightShowContent, EveryShotLooksAtTheFlockFromAboveTheGround) {
    const std::vector<SceneItem>& items = scene().sceneItems();
    std::vector<Ref<Camera>> cameras;
    // Cameras are collected in scene order, skipping other items, so the index chosen by the
    // switch counts cameras only.
    for (const SceneItem& item : items) {
        if (item.kind != SceneItemKind::Camera) continue;
        Ref<Camera> camera(new Camera(45.0f, 1.0f, 256.0f));
        camera->addController(Ref<Controller>(new CameraController(item.channels)));
        camera->transform.mode = TransformMode::Position | TransformMode::Rotation;
        cameras.push_back(camera);
    }
    const Envelope& cameraSwitch = *data().reader.envelopes[LightShowData::CameraSwitch];
    // Half the picture's extent at distance 1 for a 45 degree lens: about 0.414 up and, at 1.6 to
    // 1, about 0.663 across.
    const float halfHeight = std::tan(22.5f * 0.017453292f), halfWidth = halfHeight * 1.6f;
    for (float beat = 434.0f; beat < 498.0f; beat += 0.5f) {
        SCOPED_TRACE(beat);
        const float time = clockAt(beat);
        Camera& camera = *cameras[size_t(LightShow::cameraIndex(cameraSwitch.evaluate(beat), int32_t(cameras.size())))];
        // The update has to come before the position and view matrix are read, or they would
        // describe the previous sample.
        camera.update(time);
        const Vector3 eye = camera.transform.position;
        EXPECT_GT(eye.y - terrainMeshHeight(eye.x, eye.z), 1.0f);
        const Vector3 centre = camera.viewMatrix.transformPoint(flockCentre(time - 434.0));
        // The view looks along negative z, so this puts the flock's centre more than 3 in front of
        // the lens. It is fatal because the next lines divide by z.
        ASSERT_LT(centre.z, -3.0f);
        // Dividing by depth gives the position on the picture plane, and the factor 0.8 keeps the
        // centre out of the outer fifth: at most about 0.53 across and 0.33 up or down.
        EXPECT_LT(std::fabs(centre.x / centre.z), halfWidth * 0.8f);
        EXPECT_LT(std::fabs(centre.y / centre.z), halfHeight * 0.8f);
        // The lens stays well outside every virus: its spikes reach 1.6 from its centre.
        for (int k = 0; k < VirusCount; ++k)
            EXPECT_GT((virusPosition(k, time - 434.0) - eye).length(), 4.0f) << "virus " << k;
    }
}

}  // namespace selvara::bake::lightshow
