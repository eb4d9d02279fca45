#pragma once
// The placement files: the hexagon field of the finale and the tiles and spikes on the terrain. Both
// are computed from the same functions as the meshes they go with (see HexagonLayout.h for the layouts).
#include <string>
#include <vector>

#include "placements/HexagonLayout.h"

namespace selvara::bake {

std::vector<HexFieldRecord> hexField();
std::vector<TerrainHexRecord> terrainHexagons();
bool bakePlacements(const std::string& dataDir);

}  // namespace selvara::bake
