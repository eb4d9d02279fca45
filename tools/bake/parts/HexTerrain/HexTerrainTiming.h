#pragma once
// HexTerrain's own schedule, read by both of its writers: which camera is on screen from which beat
// (the scene file animates each camera through its shots, the data file's camera-switch envelope cuts
// between them). The first half cuts on phrases; from the pin screen's entrance at beat 530, when the
// acid line comes in, the cuts fall every two bars.
#include <array>

#include "demo/PartTable.h"
#include "scenes/Shots.h"

namespace selvara::bake::hexterrain {

inline constexpr double Start = partInfo(PartId::HexTerrain).startBeat;
inline constexpr double End = partInfo(PartId::HexTerrain).endBeat;
// The pin screen and the spikes come in here (the timing sheet's "pinScreen" event).
inline constexpr double PinScreen = 530.0;

inline constexpr int CameraCount = 4;

inline constexpr std::array<CameraCut, 6> Cuts = {{
    {498, 0},
    {514, 1},
    {530, 2},
    {538, 3},
    {546, 2},
    {554, 3},
}};

// The beat the shot that starts at cut i ends at.
constexpr double cutEnd(size_t i) { return i + 1 < Cuts.size() ? Cuts[i + 1].beat : End; }

}  // namespace selvara::bake::hexterrain
