#pragma once
// The finale's data file: the composite settings (full grade, glow around the lit crests and the
// specks, a soft depth of field, fine grain), then the envelopes of its layout: the camera switch
// (stepped on the cuts of the scene file) and the composite's gamma, which flashes on the cuts and then
// closes the picture to black before the show ends.
#include <string>

#include "data/DataFileWriter.h"

namespace selvara::bake {

DataFileWriter designHexagonsData();
bool bakeHexagonsData(const std::string& dataDir);

}  // namespace selvara::bake
