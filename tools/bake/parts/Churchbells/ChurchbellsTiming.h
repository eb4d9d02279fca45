#pragma once
// The bell part's own schedule, read by both of its writers: which camera is on screen from which
// beat (the scene file animates each camera through its shots, the data file's camera-switch
// envelope cuts between them), the swing of the hidden bells, whose extremes fall on the strikes of
// the tenor bell, and the shape of a hit on a strike. Every cut lies on a phrase or a bar.
#include <array>

#include "demo/PartTable.h"
#include "scenes/Curve.h"
#include "scenes/Shots.h"

namespace selvara::bake::churchbells {

inline constexpr double Start = partInfo(PartId::Churchbells).startBeat;
inline constexpr double End = partInfo(PartId::Churchbells).endBeat;
// Spheres replace the pins: the timing sheet's "spheres".
inline constexpr double Spheres = 192.0;

inline constexpr int CameraCount = 4;

// Cuts on every phrase, and on the bars of the last phrase, where the fill runs into the next part.
inline constexpr std::array<CameraCut, 8> Cuts = {{
    {128, 0},
    {144, 1},
    {160, 2},
    {176, 3},
    {192, 0},
    {208, 1},
    {216, 2},
    {220, 3},
}};

// A bell swings from one side to the other between two strikes of the tenor, one bar apart.
inline constexpr double SwingHalfPeriod = 4.0;

// A hit at `beat`: the curve jumps from rest to peak and eases back to rest over `decay` beats. Hits
// are appended in beat order; one that starts the curve, or follows the last key closely, jumps
// from wherever the curve already is.
inline void addHit(Curve& curve, double beat, float rest, float peak, double decay) {
    if (curve.keys.empty() || curve.keys.back().beat < beat - 0.01) curve.key(beat - 0.01, rest);
    curve.key(beat, peak);
    curve.ease(beat + decay, rest);
}

}  // namespace selvara::bake::churchbells
