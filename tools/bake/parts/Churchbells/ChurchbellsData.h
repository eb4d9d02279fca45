#pragma once
// "data/Churchbells.dat": the bell part's composite settings (light streaks off the copper's
// highlights, a soft depth of field, grain and a cool grade), then its six envelopes in the order the
// part reads them: the three ring shakes, the camera switch, the gamma and the spike shake. The
// shakes pulse on the strikes of the tenor bell, the rings one after another up the bell; the camera
// switch steps on the cuts of the scene file; the gamma flashes on the strongest strikes.
#include <array>
#include <string>

#include "data/DataFileWriter.h"
#include "demo/parts/PartDataLayout.h"
#include "scenes/Curve.h"

namespace selvara::bake {

CompositeSettings churchbellsComposite();
// Indexed by ChurchbellsData::Envelope, written in that order.
std::array<Curve, ChurchbellsData::Count> churchbellsEnvelopes();
DataFileWriter designChurchbellsData();
bool bakeChurchbellsData(const std::string& dataDir);

}  // namespace selvara::bake
