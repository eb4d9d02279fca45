#include "parts/TerrainMaterial.h"

namespace selvara::bake {

TerrainMaterial nightTerrainMaterial() {
    // terrain-1's valley floors lie at heights 1-6, its hills at 3-17 and its ridges rise to about 45
    // (slopes up to about 0.6). Mud fills the river valley, moss the gentle hillsides, rock every steep
    // face and snow the high ground that is flat enough to hold it.
    return TerrainMaterial{
        {7.0f, 18.0f, 0.0f, 0.22f},     // grass
        {-20.0f, 8.0f, 0.0f, 0.5f},     // dirt
        {-20.0f, 200.0f, 0.28f, 1.0f},  // rock
        {20.0f, 200.0f, 0.0f, 0.42f},   // snow
        {0.8f, 0.7f, 48.0f, 0.35f},     // bump, detail, layer repeats, specular
    };
}

void writeTerrainMaterial(DataFileWriter& file, const TerrainMaterial& material) {
    for (const float* group : {material.grass, material.dirt, material.rock, material.snow, material.mapStrength})
        for (int i = 0; i < 4; ++i) file.writeFloat(group[i]);
}

}  // namespace selvara::bake
