#pragma once
// "data/AllIsBlack.dat": the composite the dark section wants (glow, depth of field carrying the
// camera's motion blur, the radial blur's settings for its two windows, a heavy grade and grain), its
// three envelopes in the order the part reads them (camera switch, gamma, look-up fade), then the
// terrain's five material vectors.
#include <string>

#include "data/DataFileWriter.h"
#include "parts/TerrainMaterial.h"
#include "scenes/Curve.h"

namespace selvara::bake {

CompositeSettings allIsBlackComposite();
TerrainMaterial allIsBlackTerrain();
DataFileWriter designAllIsBlackData();
bool bakeAllIsBlackData(const std::string& dataDir);

}  // namespace selvara::bake
