/*
 * Runs the bake as a walk over a fixed table of name and function pairs, handing the same data
 * folder to one after another. The first family that returns false ends the run, so the later ones
 * are not started. Only when the whole table has succeeded is the manifest written, and its
 * failure fails the bake too.
 */
#include "Bake.h"
#include "engine/resources/DataManifest.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "meshes/Meshes.h"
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
#include "parts/SpikeRoom/SpikeRoomData.h"
#include "parts/SpikeRoom/SpikeRoomScene.h"
#include "placements/Placements.h"
#include "sound/Soundtrack.h"
#include "textures/Textures.h"

namespace selvara::bake {

namespace {
// Adding a family takes one more row in the table below; the loop in bakeAll needs no change.
struct Family {
    const char* name;
    bool (*bake)(const std::string& dataDir);
};

// Asset families in the order they are baked.
const Family Families[] = {
    {"textures", bakeTextures},
    {"meshes", bakeMeshes},
    {"placements", bakePlacements},
    {"soundtrack", sound::bakeSoundtrack},
    {"bells scene", bakeChurchbellsScene},
    {"bells data", bakeChurchbellsData},
    {"intro scene", bakeIntroScene},
    {"intro data", bakeIntroData},
    {"spike room scene", bakeSpikeRoomScene},
    {"spike room data", bakeSpikeRoomData},
    {"allisblack scene", bakeAllIsBlackScene},
    {"allisblack data", bakeAllIsBlackData},
    {"lightshow scene", lightshow::bakeScene},
    {"lightshow data", lightshow::bakeData},
    {"hexterrain scene", bakeHexTerrainScene},
    {"hexterrain data", bakeHexTerrainData},
    {"hexagons scene", bakeHexagonsScene},
    {"hexagons data", bakeHexagonsData},
};
}  // namespace

bool bakeAll(const std::string& dataDir) {
    // With an error_code passed in, a failure here does not throw; a folder that already exists is
    // not an error.
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    // steady_clock never runs backwards, so a change of the system time cannot distort the
    // durations.
    auto start = std::chrono::steady_clock::now();
    for (const Family& family : Families) {
        auto familyStart = std::chrono::steady_clock::now();
        if (!family.bake(dataDir)) {
            std::fprintf(stderr, "selvara-bake: %s failed\n", family.name);
            // Files baked by earlier families stay in the folder, but this run writes no manifest.
            return false;
        }
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - familyStart;
        // The name is padded to 12 columns, never cut: "bells scene" (11) lines up, while "spike
        // room scene" (16) pushes its time to the right.
        std::printf("baked %-12s %6.2f s\n", family.name, took.count());
    }
    // Last, over the hand-written files copied in and everything baked: what `selvara --check` expects.
    if (!greyfern::DataManifest::write(dataDir)) return false;
    // Read after the manifest is written, so the total can exceed the sum of the family times.
    std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    std::printf("baked everything in %.2f s\n", total.count());
    return true;
}

}  // namespace selvara::bake
