#include "parts/TerrainMaterial.h"

namespace selvara::bake {

TerrainMaterial nightTerrainMaterial() {
    // Provisional values until the terrain program's layer blend is settled; see terrain.fs.
    return TerrainMaterial{
        {0.0f, 12.0f, 0.0f, 0.7f},
        {0.0f, 6.0f, 0.0f, 0.5f},
        {0.0f, 40.0f, 0.5f, 1.0f},
        {15.0f, 40.0f, 0.0f, 0.6f},
        {1.0f, 1.0f, 0.0f, 0.0f},
    };
}

void writeTerrainMaterial(DataFileWriter& file, const TerrainMaterial& material) {
    for (const float* group : {material.grass, material.dirt, material.rock, material.snow, material.mapStrength})
        for (int i = 0; i < 4; ++i) file.writeFloat(group[i]);
}

}  // namespace selvara::bake
