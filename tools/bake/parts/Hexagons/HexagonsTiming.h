#pragma once
// The finale's own schedule, read by both of its writers: the cuts between its four cameras, which fall
// on the bell strikes of the timing sheet, and the fade at the end, where the lights go out and then the
// composite's gamma closes the picture to black before the show ends.
#include <array>
#include <vector>

#include "demo/PartTable.h"
#include "scenes/Shots.h"

namespace selvara::bake::hexagons {

inline constexpr double Start = partInfo(PartId::Hexagons).startBeat;
inline constexpr double End = partInfo(PartId::Hexagons).endBeat;
// The lights are at full strength until FadeStart and dark by LightsOut; the picture is black from
// PictureBlack on.
inline constexpr double FadeStart = 609.0;
inline constexpr double LightsOut = 613.5;
inline constexpr double PictureBlack = 613.8;

inline constexpr int CameraCount = 4;
// The camera of each shot, one shot per cut: low along the field, its left side, the centre, the right
// side, and the pull up and away.
inline constexpr std::array<int, 5> ShotCameras = {0, 1, 2, 1, 3};

// The cuts in beat order, the first at the part's start.
std::vector<CameraCut> cuts();

}  // namespace selvara::bake::hexagons
