#pragma once
// "data/LightShow.dat": the composite settings of the show's fullest section (the lit image's bright
// parts streaked, the camera's movement blurred over the scenery beyond the flock, grade and grain),
// then the four envelopes in the part's order (camera switch stepped on the cuts, gamma flashing on
// the accents, the scene clock's offset and scale), then the five terrain material vectors.
#include <array>
#include <string>

#include "data/DataFileWriter.h"
#include "demo/parts/PartDataLayout.h"
#include "parts/TerrainMaterial.h"
#include "scenes/Curve.h"

namespace selvara::bake::lightshow {

CompositeSettings composite();
TerrainMaterial terrainMaterial();
// Indexed by LightShowData::Envelope.
std::array<Curve, LightShowData::Count> envelopes();
DataFileWriter designData();
bool bakeData(const std::string& dataDir);

}  // namespace selvara::bake::lightshow
