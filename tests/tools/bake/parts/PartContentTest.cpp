// Every part's baked content read back the way the show reads it: the data file in the part's own
// layout down to its last byte, starting from the shared composite settings; a camera switch that only
// names cameras the scene file has; and both files where the part table says the show opens them.
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/DataPaths.h"
#include "demo/PartTable.h"
#include "demo/parts/PartDataReader.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "parts/AllIsBlack/AllIsBlackData.h"
#include "parts/AllIsBlack/AllIsBlackScene.h"
#include "parts/Churchbells/ChurchbellsData.h"
#include "parts/Churchbells/ChurchbellsScene.h"
#include "parts/Hexagons/HexagonsData.h"
#include "parts/Hexagons/HexagonsScene.h"
#include "parts/HexTerrain/HexTerrainData.h"
#include "parts/HexTerrain/HexTerrainScene.h"
#include "parts/Intro/IntroData.h"
#include "parts/Intro/IntroScene.h"
#include "parts/LightShow/LightShowData.h"
#include "parts/LightShow/LightShowScene.h"
#include "parts/PartComposite.h"
#include "parts/SpikeRoom/SpikeRoomData.h"
#include "parts/SpikeRoom/SpikeRoomScene.h"
#include "support/PartDataFiles.h"

using namespace greyfern;

namespace selvara::bake {
namespace {

namespace fs = std::filesystem;

// Each row pairs a part's id and data layout with four functions: scene and data build the content
// in memory, while bakeScene and bakeData take a folder and return whether they succeeded. Rows
// are filled by position, and the two bake pointers share one type, so swapping them still
// compiles. The three tests loop over the same table, so one new row puts a part under all of
// them.
struct PartContent {
    PartId part;
    PartDataLayout layout;
    LwsWriter (*scene)();
    DataFileWriter (*data)();
    bool (*bakeScene)(const std::string&);
    bool (*bakeData)(const std::string&);
};

// One row per part whose content the tool writes.
const PartContent Contents[] = {
    {PartId::Intro, IntroData::Layout, designIntroScene, designIntroData, bakeIntroScene, bakeIntroData},
    {PartId::Churchbells, ChurchbellsData::Layout, designChurchbellsScene, designChurchbellsData, bakeChurchbellsScene,
     bakeChurchbellsData},
    {PartId::SpikeRoom, SpikeRoomData::Layout, designSpikeRoomScene, designSpikeRoomData, bakeSpikeRoomScene,
     bakeSpikeRoomData},
    {PartId::AllIsBlack, AllIsBlackData::Layout, designAllIsBlackScene, designAllIsBlackData, bakeAllIsBlackScene,
     bakeAllIsBlackData},
    {PartId::LightShow, LightShowData::Layout, lightshow::designScene, lightshow::designData, lightshow::bakeScene,
     lightshow::bakeData},
    {PartId::HexTerrain, HexTerrainData::Layout, designHexTerrainScene, designHexTerrainData, bakeHexTerrainScene,
     bakeHexTerrainData},
    {PartId::Hexagons, HexagonsData::Layout, designHexagonsScene, designHexagonsData, bakeHexagonsScene,
     bakeHexagonsData},
};

// A new composite for each read keeps the settings of one part from satisfying the checks on the
// next.
Ref<BlitEngine> compositeWithEngines() {
    Ref<BlitEngine> blit(new BlitEngine);
    test::addStandInEngines(*blit);
    return blit;
}

int cameraCount(const LwsWriter& scene) {
    Ref<LightwaveSceneLoader> loader(new LightwaveSceneLoader(float(ShowTempo)));
    std::istringstream in(scene.text());
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns int. A failed load is recorded and the counting goes on.
    EXPECT_TRUE(loader->load(in));
    int cameras = 0;
    for (const SceneItem& item : loader->sceneItems()) cameras += item.kind == SceneItemKind::Camera;
    return cameras;
}

TEST(PartContent, DataFileReadsInItsPartsLayoutToTheLastByteFromTheSharedComposite) {
    for (const PartContent& content : Contents) {
        SCOPED_TRACE(partInfo(content.part).name);
        std::istringstream in(content.data().bytes());
        Ref<BlitEngine> composite = compositeWithEngines();
        PartDataReader reader;
        ASSERT_TRUE(reader.read(in, content.layout, *composite)) << reader.problem;
        // A successful read only shows that the layout found enough bytes. Peeking for the end
        // catches a writer that puts out more than the layout describes.
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
        for (const Ref<Envelope>& envelope : reader.envelopes) EXPECT_GT(envelope->keyCount(), 0);

        // The same expectations hold for every row, so a part that bakes its own blur passes,
        // grain speed or depth of field setting in place of the shared ones fails here.
        EXPECT_EQ(composite->passes[BlitEngine::Blur], PartBlurPasses);
        EXPECT_EQ(composite->noiseSpeed, GrainSpeed);
        EXPECT_TRUE(composite->enabled[BlitEngine::DepthOfField]);
    }
}

TEST(PartContent, CameraSwitchNamesOnlyCamerasOfTheSceneFile) {
    for (const PartContent& content : Contents) {
        SCOPED_TRACE(partInfo(content.part).name);
        const int cameras = cameraCount(content.scene());
        // With no cameras no key could pass the range check below, so the test stops here with one
        // clear failure.
        ASSERT_GT(cameras, 0);
        std::istringstream in(content.data().bytes());
        Ref<BlitEngine> composite = compositeWithEngines();
        PartDataReader reader;
        ASSERT_TRUE(reader.read(in, content.layout, *composite));
        const Envelope& cameraSwitch = *reader.envelopes[size_t(content.layout.cameraSwitch)];
        for (const EnvelopeKey& key : cameraSwitch.allKeys()) {
            // Rounding down matches whole camera numbers: with 3 cameras a key of 2.9 means camera
            // 2 and passes, while 3.0 fails. A key of -0.5 becomes -1 and fails, where a plain
            // cast to int would turn it into 0.
            EXPECT_GE(int(std::floor(key.value)), 0) << key.time;
            EXPECT_LT(int(std::floor(key.value)), cameras) << key.time;
        }
    }
}

TEST(PartContent, FilesLandWhereThePartTableSaysTheShowOpensThem) {
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("selvara-part-files-" + std::to_string(::getpid()));
    for (const PartContent& content : Contents) {
        SCOPED_TRACE(partInfo(content.part).name);
        ASSERT_TRUE(content.bakeScene(dir.string()));
        ASSERT_TRUE(content.bakeData(dir.string()));
        // The expected size comes from building the content again, so the design functions must
        // give the same length on each call. A missing file fails too, since file_size throws.
        EXPECT_EQ(fs::file_size(bakedPath(dir.string(), partInfo(content.part).sceneFile)), content.scene().text().size());
        EXPECT_EQ(fs::file_size(bakedPath(dir.string(), partInfo(content.part).dataFile)), content.data().bytes().size());
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace selvara::bake
