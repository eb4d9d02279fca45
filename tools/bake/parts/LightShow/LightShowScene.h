#pragma once
// "data/scenes/lightshow.lws": twelve viruses flying low up the terrain's river valley, the cameras
// that fly with them and two faint sky lights. Item 0 is a null object along the flock's lead path,
// items 1 to 12 are the viruses (object layer 1 of "virus-1.rmsh", spinning so that the lattice of
// their cube lights sweeps the ground), then one camera per shot, then the lights.
//
// The flight is choreographed on the section's music through its scene clock: the flock bursts out
// of one point on the impact at 434, braids into two strands at the half phrase, pulls into a tight
// ball on the crash at 450 (in slow motion) and bursts into three circling groups, strings out into
// a swaying single file when the theme returns an octave up at 466, turns into a spinning wheel on
// the last crash at 482 and closes into a spearhead that rushes up the valley through the fill. All
// times here are scene times relative to beat 434 (tau), as the part's scene clock runs them.
#include <string>

#include "engine/core/Vector3.h"
#include "scenes/LwsWriter.h"

namespace selvara::bake::lightshow {

inline constexpr int VirusCount = 12;
// Scene item of the first virus.
inline constexpr int FirstVirusItem = 1;
// Height of a virus's centre above the ground below it.
inline constexpr float Hover = 2.7f;

// The ground under a point, taken as the highest of a few samples around it, so that a virus
// riding on it neither touches a bump nor jitters over every facet.
float groundBelow(float x, float z);
// The lead point of the flock up the valley, on the ground plus Hover.
greyfern::Vector3 leadPosition(double tau);
// Centre of virus k (0-11) at scene time tau.
greyfern::Vector3 virusPosition(int k, double tau);
// The mean of the twelve centres.
greyfern::Vector3 flockCentre(double tau);
// Where camera `shot` is and what it looks at, at scene time tau.
void shotView(int shot, double tau, greyfern::Vector3& eye, greyfern::Vector3& target);

LwsWriter designScene();
bool bakeScene(const std::string& dataDir);

}  // namespace selvara::bake::lightshow
