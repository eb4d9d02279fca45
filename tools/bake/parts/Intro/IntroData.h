#pragma once
// The Intro's data file: the composite settings it wants (depth of field, glow, grading, grain), then
// its eight envelopes in the order of its layout: morph position, splat progress, splat radius, cloud
// light intensity, camera switch, gamma, line extrusion and gradient time. All are computed from the
// timing sheet and the Intro's schedule.
#include <array>
#include <string>

#include "data/DataFileWriter.h"
#include "demo/parts/PartDataLayout.h"
#include "scenes/Curve.h"

namespace selvara::bake {

// Indexed by IntroData::Envelope.
using IntroEnvelopes = std::array<Curve, IntroData::Count>;

CompositeSettings introComposite();
IntroEnvelopes introEnvelopes();
DataFileWriter designIntroData();
bool bakeIntroData(const std::string& dataDir);

}  // namespace selvara::bake
