#pragma once
// "data/Hexagons.dat": the composite settings of the finale (full grade, glow around the lit crests
// and the specks, a soft depth of field, fine grain), then the two envelopes the part reads: the
// camera switch (stepped on the cuts of the scene file) and the composite's gamma, which flashes on
// the cuts and then closes the picture to black before beat 614.
#include <string>

#include "data/DataFileWriter.h"
#include "scenes/Curve.h"

namespace selvara::bake {

CompositeSettings hexagonsComposite();
Curve hexagonsCameraSwitch();
Curve hexagonsGamma();
DataFileWriter designHexagonsData();
bool bakeHexagonsData(const std::string& dataDir);

}  // namespace selvara::bake
