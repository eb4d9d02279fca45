#pragma once
// "data/HexTerrain.dat": the composite settings of the terrain of hexagons (grade, glow around the
// lit wave and the sprites, depth of field over the field, grain), then the envelopes in the order of
// the part's layout (camera switch stepped on the cuts, gamma flashing on the cuts and hardest on the
// pin screen's entrance), then the five terrain material vectors.
#include <array>
#include <string>

#include "data/DataFileWriter.h"
#include "demo/parts/PartDataLayout.h"
#include "scenes/Curve.h"

namespace selvara::bake {

using HexTerrainEnvelopes = std::array<Curve, HexTerrainData::Count>;

CompositeSettings hexTerrainComposite();
HexTerrainEnvelopes hexTerrainEnvelopes();
DataFileWriter designHexTerrainData();
bool bakeHexTerrainData(const std::string& dataDir);

}  // namespace selvara::bake
