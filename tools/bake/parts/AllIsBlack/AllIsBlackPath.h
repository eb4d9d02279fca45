#pragma once
// The virus's flight through the night valley, designed once and read by everything that follows it:
// the path item's keys, the words that stand along it and the cameras that chase it. The path runs
// along the river valley of the shared terrain, swaying across its floor, a few units above the
// ground (high enough to clear every rise, low enough that the virus's lattice light falls on the
// ground), at the speed of the section's schedule. It comes down from the sky at the start and climbs
// away at the end.
#include "engine/core/Vector3.h"

namespace selvara::bake::allisblack {

// Position of the virus at a beat; beats outside the section hold the nearest end.
greyfern::Vector3 virusPosition(double beat);
// Unit direction of travel at a beat, smoothed over a beat either side.
greyfern::Vector3 virusForward(double beat);
// Units travelled since the section's start.
double virusDistance(double beat);
// Height of the ground under a point (the terrain mesh, or 0 outside it).
float groundHeight(float x, float z);

}  // namespace selvara::bake::allisblack
