#include "Bake.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "data/HexagonsData.h"
#include "data/IntroData.h"
#include "meshes/Meshes.h"
#include "parts/HexTerrain/HexTerrainData.h"
#include "parts/HexTerrain/HexTerrainScene.h"
#include "placements/Placements.h"
#include "scenes/HexagonsScene.h"
#include "scenes/IntroScene.h"
#include "textures/Textures.h"
#include "sound/Soundtrack.h"

namespace selvara::bake {

namespace {
struct Family {
    const char* name;
    bool (*bake)(const std::string& dataDir);
};

// Asset families in the order they are baked.
const Family kFamilies[] = {
    {"textures", bakeTextures},
    {"meshes", bakeMeshes},
    {"placements", bakePlacements},
    {"soundtrack", sound::bakeSoundtrack},
    {"intro scene", bakeIntroScene},
    {"intro data", bakeIntroData},
    {"hexterrain scene", bakeHexTerrainScene},
    {"hexterrain data", bakeHexTerrainData},
    {"hexagons scene", bakeHexagonsScene},
    {"hexagons data", bakeHexagonsData},
};
}  // namespace

bool bakeAll(const std::string& dataDir) {
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    auto start = std::chrono::steady_clock::now();
    for (const Family& family : kFamilies) {
        auto familyStart = std::chrono::steady_clock::now();
        if (!family.bake(dataDir)) {
            std::fprintf(stderr, "selvara-bake: %s failed\n", family.name);
            return false;
        }
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - familyStart;
        std::printf("baked %-12s %6.2f s\n", family.name, took.count());
    }
    std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    std::printf("baked everything in %.2f s\n", total.count());
    return true;
}

}  // namespace selvara::bake
