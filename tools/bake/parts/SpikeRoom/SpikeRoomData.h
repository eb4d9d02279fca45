#pragma once
// "data/SpikeRoom.dat": the spike room's composite settings (grade, grain, glow, motion blur
// through the depth-of-field slot), then its twelve envelopes in the order the part reads them
// (SpikeRoomData in src/demo/parts/PartDataLayout.h): camera switch, gamma, the four vortex
// components, the two extrusion terms, the virus and figure switches, the pins' width and the
// glow fade. All are computed from the timing sheet and the room's own schedule.
#include <array>
#include <string>

#include "data/DataFileWriter.h"
#include "demo/parts/PartDataLayout.h"
#include "scenes/Curve.h"

namespace selvara::bake {

// The glow fade's ceiling: the part divides by 1 - fade, so the file never reaches 1.
inline constexpr float MaxPostFade = 0.9f;

using SpikeRoomCurves = std::array<Curve, SpikeRoomData::Count>;

CompositeSettings spikeRoomComposite();
SpikeRoomCurves spikeRoomCurves();
// Clamps every key of the curve into [0, MaxPostFade] and makes every span linear or stepped, so
// that no interpolation can overshoot between the keys.
void clampPostFade(Curve& curve);
DataFileWriter designSpikeRoomData();
bool bakeSpikeRoomData(const std::string& dataDir);

}  // namespace selvara::bake
