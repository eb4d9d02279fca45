/*
 * Computes two lists of hexagon placements and writes each as a count followed by raw float
 * records. The hexagon field fills a fixed grid, taking its wave from distance and its hills from
 * noise; the terrain list samples the terrain at each grid site and drops some, so its length is
 * known only once the loop ends. bakePlacements() passes both lists to one template writer, which
 * takes the record layout straight from the struct.
 */
#include "placements/Placements.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/DataPaths.h"
#include "demo/SharedLists.h"
#include "common/Noise.h"
#include "meshes/Terrain.h"

namespace selvara::bake {

namespace {
constexpr float Sqrt3 = 1.7320508f;

template <typename Record>
bool writeRecords(const std::string& path, const char* tag, const std::vector<Record>& records) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream file(path, std::ios::binary);
    if (tag) file.write(tag, 4);
    uint32_t count = static_cast<uint32_t>(records.size());
    // Little-endian, like every machine this tool runs on.
    file.write(reinterpret_cast<const char*>(&count), 4);
    // The structs go out byte for byte, so a record must stay plain floats without padding: 16
    // bytes for the field, 32 for the terrain.
    file.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(Record)));
    if (!file) {
        std::fprintf(stderr, "selvara-bake: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
}  // namespace

std::vector<HexFieldRecord> hexField() {
    std::vector<HexFieldRecord> records;
    records.reserve(HexFieldColumns * HexFieldRows);
    const float dx = 1.5f * HexFieldRadius, dz = Sqrt3 * HexFieldRadius;
    // Odd columns reach half a row further, so z spans 127.5 rows, not 127, and half of that
    // centres the grid.
    const float ox = (HexFieldColumns - 1) * dx * 0.5f, oz = (HexFieldRows - 0.5f) * dz * 0.5f;
    for (int k = 0; k < HexFieldRows; ++k)
        for (int i = 0; i < HexFieldColumns; ++i) {
            float x = i * dx - ox, z = k * dz + (i & 1 ? dz * 0.5f : 0.0f) - oz;
            float u = x / 256.0f, v = z / 256.0f;
            float wobble = fbm(u * 4, v * 4, 0, 3, 501) * 0.08f;
            // One turn of the wave takes 48 units: at distance 60 without wobble the wave is 1.25,
            // its fraction 0.25 and the phase about 1.57.
            float wave = std::hypot(x, z) / 48.0f + wobble;
            float phase = (wave - std::floor(wave)) * 6.2831853f;
            float land = fbm(u * 3, v * 3, 0, 5, 502) * 0.5f + 0.5f;
            float y = 3.0f * smoothstep(0.35f, 0.85f, land);
            records.push_back({x, y, z, phase});
        }
    return records;
}

std::vector<TerrainHexRecord> terrainHexagons() {
    std::vector<TerrainHexRecord> records;
    const float dx = 1.5f * TerrainHexRadius, dz = Sqrt3 * TerrainHexRadius;
    const float limit = TerrainSize * 0.5f - 2.0f;
    int columns = static_cast<int>(2 * limit / dx) + 1, rows = static_cast<int>(2 * limit / dz) + 1;
    for (int k = 0; k < rows; ++k)
        for (int i = 0; i < columns; ++i) {
            float x = -limit + i * dx, z = -limit + k * dz + (i & 1 ? dz * 0.5f : 0.0f);
            // The row count fits the unshifted columns; the half-row shift can carry an odd
            // column's last site past the limit.
            if (z > limit) continue;
            float y = terrainMeshHeight(x, z);
            greyfern::Vector3 n = terrainNormal(x, z);
            bool tile = y < 15.0f && std::fabs(n.y) > 0.7f;
            // Spikes only on about one site in five: a forest of them would hide the mountains.
            if (!tile && hashUnit(i, k, 511) > 0.2f) continue;
            // A hash number of its own keeps size independent of the choice above; with 511 again,
            // no surviving spike could exceed 0.2.
            float w = hashUnit(i, k, 512);
            records.push_back({x, y, z, w, n.x, n.y, n.z, 0.0f});
        }
    return records;
}

bool bakePlacements(const std::string& dataDir) {
    return writeRecords(bakedPath(dataDir, HexagonField), nullptr, hexField()) &&
           writeRecords(bakedPath(dataDir, TerrainHexagons), "HEXA", terrainHexagons());
}

}  // namespace selvara::bake
