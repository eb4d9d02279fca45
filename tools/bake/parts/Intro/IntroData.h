#pragma once
// The Intro's data file: the composite settings it wants (depth of field, glow, grading, grain), then
// its eight envelopes in the order of its layout: morph position, splat progress, splat radius, cloud
// light intensity, camera switch, gamma, line extrusion and gradient time. All are computed from the
// timing sheet and the Intro's schedule.
#include <string>

#include "data/DataFileWriter.h"

namespace selvara::bake {

DataFileWriter designIntroData();
bool bakeIntroData(const std::string& dataDir);

}  // namespace selvara::bake
