// The terrain of hexagons' content: the placements on the terrain split into plenty of tiles and
// spikes, the scene holds what the part takes from it (the animal at item 1, the virus paths at items
// 11 and 12, cameras and spot lights), the animal stays inside the capture of whichever camera is on
// screen from beat 530, and the data file reads back in the part's layout with its cuts on the
// schedule.
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "demo/parts/HexTerrain.h"
#include "demo/parts/HexagonPlacements.h"
#include "demo/parts/PartDataLayout.h"
#include "demo/parts/PartDataReader.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/core/Matrix4.h"
#include "engine/scene/Node.h"
#include "parts/HexTerrain/HexTerrainData.h"
#include "parts/HexTerrain/HexTerrainScene.h"
#include "parts/HexTerrain/HexTerrainTiming.h"
#include "placements/Placements.h"
#include "render/BlitEngine.h"
#include "scenes/Aim.h"
#include "support/PartDataFiles.h"
#include "timing/TimingSheet.h"

using namespace greyfern;

namespace selvara::bake {
namespace {

// Designs the terrain part's scene and data file in memory, turns them into text or bytes, and
// parses those with the engine's readers, so the checks see what the part would load rather than
// the design structures. Scene items are picked by the part's own index constants, and their
// channels are evaluated at beats. The camera tests join three sources: the cut list says which
// camera is on, that camera's channels give its eye and direction, and the animal or the pin
// screen is measured against that view. The placement test skips the files and runs the part's
// tile-or-spike decision directly on the baked records.
Ref<LightwaveSceneLoader> readScene() {
    Ref<LightwaveSceneLoader> loader(new LightwaveSceneLoader(140.0f));
    std::istringstream in(designHexTerrainScene().text());
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(loader->load(in));
    return loader;
}

// The first three channels are x, y and z; the rotation channels follow from index 3.
Vector3 positionAt(const SceneItem& item, float beat) {
    return Vector3(item.channels[0]->evaluate(beat), item.channels[1]->evaluate(beat), item.channels[2]->evaluate(beat));
}

TEST(HexTerrainContent, PlacementsGiveHundredsOfTilesAndOfSpikesOnTheHighAndSteepGround) {
    int tiles = 0, spikes = 0, highSpikes = 0, steepSpikes = 0;
    for (const TerrainHexRecord& r : terrainHexagons()) {
        // The record is repacked into the two groups of four floats that the part's placement
        // function takes.
        const float p[4] = {r.x, r.y, r.z, r.w}, q[4] = {r.nx, r.ny, r.nz, r.unused};
        if (HexagonPlacements::place(p, q).tile) {
            ++tiles;
            continue;
        }
        ++spikes;
        // A spike at height 30 counts as high and one at 10 as steep; one at 20 is in neither
        // count, though it is still in the total.
        highSpikes += r.y >= 25.0f;
        steepSpikes += r.y < 15.0f;
    }
    EXPECT_GE(tiles, 300);
    EXPECT_GE(spikes, 300);
    // On the peaks and on slopes too steep for a tile below the tiles' height.
    EXPECT_GE(highSpikes, 100);
    EXPECT_GE(steepSpikes, 20);
}

TEST(HexTerrainContent, ThePinScreenComesInOnTheTimingSheetsBeat) {
    EXPECT_EQ(hexterrain::PinScreen, timing::event("pinScreen").beats.start);
    EXPECT_EQ(float(hexterrain::PinScreen), HexTerrain::PinScreenBeat);
    // The part's start is tied to the sixth section of the timing sheet, so moving that section
    // without moving the part fails here.
    EXPECT_EQ(hexterrain::Start, timing::Sections[5].beats.start);
}

TEST(HexTerrainContent, SceneHoldsTheAnimalTheVirusPathsCamerasAndSpotLights) {
    Ref<LightwaveSceneLoader> loader = readScene();
    const std::vector<SceneItem>& items = loader->sceneItems();
    ASSERT_GT(items.size(), size_t(HexTerrain::FirstVirusItem + HexTerrain::VirusCount));
    EXPECT_EQ(items[HexTerrain::AnimalItem].kind, SceneItemKind::ObjectLayer);
    EXPECT_EQ(items[HexTerrain::AnimalItem].name, "pinnedyr.lwo:1");
    EXPECT_EQ(items[HexTerrain::PinScreenItem].kind, SceneItemKind::NullObject);
    for (int k = HexTerrain::FirstVirusItem; k < HexTerrain::FirstVirusItem + HexTerrain::VirusCount; ++k) {
        SCOPED_TRACE(k);
        const SceneItem& virus = items[size_t(k)];
        EXPECT_EQ(virus.kind, SceneItemKind::ObjectLayer);
        ASSERT_TRUE(HexTerrain::isSpritePath(virus));
        // The sprites are laid while the part is on screen, the first of them a few beats before it
        // starts, so that its first frames open on trails already drawn.
        EXPECT_LT(virus.channels[0]->firstKey()->time, hexterrain::Start);
        EXPECT_GE(virus.channels[0]->firstKey()->time, hexterrain::Start - 8.0);
        EXPECT_LE(virus.channels[0]->lastKey()->time, hexterrain::End);
    }
    int cameras = 0, spots = 0;
    for (const SceneItem& item : items) {
        cameras += item.kind == SceneItemKind::Camera;
        spots += item.kind == SceneItemKind::Light && item.lightType == LwsLightType::Spot;
    }
    EXPECT_EQ(cameras, hexterrain::CameraCount);
    EXPECT_GE(spots, 2);
}

TEST(HexTerrainContent, ThePinScreenStandsUprightFacingTheCamerasTheRightWayRound) {
    Ref<LightwaveSceneLoader> loader = readScene();
    const std::vector<SceneItem>& items = loader->sceneItems();
    Group screen;
    // The group takes the item's transform first and is then updated, so the local matrix read
    // below belongs to the item.
    LightwaveSceneLoader::setupTransform(items[HexTerrain::PinScreenItem], screen);
    screen.updateLocal();
    const Matrix4& m = screen.transform.localMatrix;
    // The pin field's axes in the world: pins along +y, columns along +x, rows along -z.
    const Vector3 pins = m.transformVector(Vector3(0, 1, 0)).normalized();
    const Vector3 columns = m.transformVector(Vector3(1, 0, 0)).normalized();
    const Vector3 rows = m.transformVector(Vector3(0, 0, -1)).normalized();
    // A y of 0.99 on a unit vector allows a tilt of about 8 degrees from straight up.
    EXPECT_GT(rows.y, 0.99f);

    // Every camera that sees the screen looks into its pins, with the columns to its right.
    std::vector<const SceneItem*> cameras;
    for (const SceneItem& item : items)
        if (item.kind == SceneItemKind::Camera) cameras.push_back(&item);
    for (const CameraCut& cut : hexterrain::Cuts) {
        if (cut.beat < hexterrain::PinScreen) continue;
        SCOPED_TRACE(cut.beat);
        // A cut's camera number counts cameras only, in scene order, so it indexes this filtered
        // list and not the scene's items.
        const SceneItem& camera = *cameras[size_t(cut.camera)];
        // Sampled one beat into the shot rather than on the cut itself.
        const float beat = float(cut.beat) + 1.0f;
        const Vector3 forward = aimedAxis(AimedItem::Camera, camera.channels[3]->evaluate(beat), camera.channels[4]->evaluate(beat));
        // Crossing forward with world up gives the viewer's right: looking along -z gives +x. It
        // needs a camera that does not look straight up or down.
        const Vector3 right = forward.cross(Vector3(0, 1, 0)).normalized();
        // Below -0.5 means the view is within 60 degrees of looking straight against the pins.
        EXPECT_LT(forward.dot(pins), -0.5f);
        // A screen seen from behind or mirrored would have its columns running to the left, which
        // makes this product negative.
        EXPECT_GT(right.dot(columns), 0.5f);
    }
}

TEST(HexTerrainContent, FromThePinScreensEntranceTheAnimalIsInTheActiveCamerasCapture) {
    Ref<LightwaveSceneLoader> loader = readScene();
    const std::vector<SceneItem>& items = loader->sceneItems();
    std::vector<const SceneItem*> cameras;
    for (const SceneItem& item : items)
        if (item.kind == SceneItemKind::Camera) cameras.push_back(&item);
    // Fatal, because the active camera number indexes this list in every step below.
    ASSERT_EQ(cameras.size(), size_t(hexterrain::CameraCount));
    // The designed curve is used here; that the stored envelope cuts on the same beats is checked
    // by the data file test.
    const Curve cuts = cameraSwitchCurve(hexterrain::Cuts);
    // Half of a 45 degree vertical field of view, about 0.414.
    const float tanHalfFov = std::tan(22.5f * 3.14159265f / 180.0f);

    // Quarter beats are exact in a float, so the steps do not drift; the last sample is 561.75.
    for (float beat = 530.25f; beat < 562.0f; beat += 0.25f) {
        SCOPED_TRACE(beat);
        int active = 0;
        // The last key at or before the beat wins, which holds each camera until the next cut.
        // This relies on the keys being in ascending order.
        for (const CurveKey& key : cuts.keys)
            if (key.beat <= beat) active = int(std::floor(key.value));
        const SceneItem& camera = *cameras[size_t(active)];
        const Vector3 eye = positionAt(camera, beat);
        const Vector3 forward = aimedAxis(AimedItem::Camera, camera.channels[3]->evaluate(beat), camera.channels[4]->evaluate(beat));
        const Vector3 right = forward.cross(Vector3(0, 1, 0)).normalized();
        const Vector3 up = right.cross(forward);
        const Vector3 toAnimal = positionAt(items[HexTerrain::AnimalItem], beat) - eye;
        // Distance along the view direction, not the straight-line distance; the screen position
        // below is divided by it.
        const float depth = toAnimal.dot(forward);
        EXPECT_GT(depth, 4.0f);
        // Leaves 8 units in front of the far plane, so that the animal's body has room around its
        // origin.
        EXPECT_LT(toAnimal.length(), HexTerrain::CaptureFarPlane - 8.0f);
        // The quotient is the screen position from -1 to 1, with 1.6 as the aspect ratio. At depth
        // 10 the half width is about 6.6, so the animal may be about 6 to the side.
        EXPECT_LT(std::fabs(toAnimal.dot(right) / (depth * tanHalfFov * 1.6f)), 0.9f);
        EXPECT_LT(std::fabs(toAnimal.dot(up) / (depth * tanHalfFov)), 0.9f);
    }
}

TEST(HexTerrainContent, DataFileReadsBackInThePartsLayoutWithItsCutsOnTheSchedule) {
    const DataFileWriter file = designHexTerrainData();
    std::istringstream in(file.bytes());
    BlitEngine blit;
    test::addStandInEngines(blit);
    PartDataReader reader;
    ASSERT_TRUE(reader.read(in, HexTerrainData::Layout, blit)) << reader.problem;
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    ASSERT_EQ(reader.envelopes.size(), size_t(HexTerrainData::Count));
    ASSERT_EQ(reader.floats.size(), size_t(TerrainParams::Count * 4));

    const Envelope& cuts = *reader.envelopes[HexTerrainData::CameraSwitch];
    for (size_t i = 0; i < hexterrain::Cuts.size(); ++i) {
        const float beat = float(hexterrain::Cuts[i].beat);
        EXPECT_EQ(int(std::floor(cuts.evaluate(beat))), hexterrain::Cuts[i].camera) << i;
        if (i > 0) EXPECT_EQ(int(std::floor(cuts.evaluate(beat - 0.01f))), hexterrain::Cuts[i - 1].camera) << i;
    }
    // The hardest flash of the part lands on the pin screen's entrance.
    const Envelope& gamma = *reader.envelopes[HexTerrainData::Gamma];
    EXPECT_GT(gamma.evaluate(530.0f), 1.4f);
    for (const CameraCut& cut : hexterrain::Cuts)
        if (cut.beat != hexterrain::PinScreen) EXPECT_LT(gamma.evaluate(float(cut.beat)), gamma.evaluate(530.0f)) << cut.beat;
    EXPECT_NEAR(gamma.evaluate(526.0f), 1.0f, 1e-3f);
}

}  // namespace
}  // namespace selvara::bake
