#pragma once
// The Intro's own schedule, read by both of its writers: which camera is on screen from which beat
// (the scene file animates each camera through its own shots, the data file's camera-switch
// envelope cuts between them) and when the cloud holds or morphs between its paths. Every entry
// lies on a bar or phrase of the timing sheet.
#include <array>

#include "demo/PartTable.h"
#include "scenes/Shots.h"

namespace selvara::bake::intro {

inline constexpr double End = partInfo(PartId::Intro).endBeat;
// The beat drops in with the particle cloud: the timing sheet's "drop".
inline constexpr double Drop = 32.0;

inline constexpr int CameraCount = 4;

// Cuts on phrase starts, with quicker ones inside the busier phrases and on the fills.
inline constexpr std::array<CameraCut, 15> Cuts = {{
    {0, 0},
    {16, 1},
    {28, 0},
    {32, 2},
    {48, 3},
    {56, 1},
    {64, 2},
    {72, 3},
    {80, 0},
    {88, 2},
    {96, 3},
    {104, 2},
    {112, 0},
    {120, 2},
    {124, 1},
}};

// Morph position keys: (beat, path number). Between two keys the cloud eases from one to the next;
// equal numbers hold a shape. Path 5 is the copy of path 0 that closes the loop.
struct MorphKey {
    double beat;
    float path;
};
inline constexpr std::array<MorphKey, 12> MorphKeys = {{
    {32, 0}, {40, 0}, {48, 1}, {56, 1}, {64, 2}, {72, 2}, {80, 3}, {88, 3}, {96, 4}, {112, 4}, {120, 5}, {128, 5},
}};

}  // namespace selvara::bake::intro
