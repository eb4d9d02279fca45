#pragma once
// The five parameter vectors that "terrain/terrain" takes ("grassParams", "dirtParams", "rockParams",
// "snowParams", "mapStrength"), as every terrain part's data file stores them after its envelopes.
// What each component means is written down in the header of data/shaders/terrain/terrain.fs; the
// values here must follow it.
#include "data/DataFileWriter.h"

namespace selvara::bake {

// Per layer: (lowest height, highest height, least slope, greatest slope), slope = 1 - normal.y.
// mapStrength: (bump strength, detail strength, layer repeats across the terrain, specular strength).
struct TerrainMaterial {
    float grass[4];
    float dirt[4];
    float rock[4];
    float snow[4];
    float mapStrength[4];
};

// The night terrain the terrain parts share; a part may start from it and change what it wants.
TerrainMaterial nightTerrainMaterial();

// The five vectors in file order, 80 bytes.
void writeTerrainMaterial(DataFileWriter& file, const TerrainMaterial& material);

}  // namespace selvara::bake
