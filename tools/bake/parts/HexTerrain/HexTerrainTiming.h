#pragma once
// HexTerrain's own schedule, read by both of its writers: which camera is on screen from which beat
// (the scene file animates each camera through its shots, the data file's camera-switch envelope cuts
// between them). The first half cuts on phrases; from the pin screen's entrance at beat 530, when the
// acid line comes in, the cuts fall every two bars.
#include <array>

#include "timing/TimingSheet.h"

namespace selvara::bake::hexterrain {

inline constexpr double kStart = 498.0;
inline constexpr double kEnd = 562.0;
inline const double kPinScreen = timing::event("pinScreen").beats.start;

struct Cut {
    double beat;
    int camera;
};

inline constexpr int kCameraCount = 4;

inline constexpr std::array<Cut, 6> kCuts = {{
    {498, 0},
    {514, 1},
    {530, 2},
    {538, 3},
    {546, 2},
    {554, 3},
}};

// The beat the shot that starts at cut i ends at.
constexpr double cutEnd(size_t i) { return i + 1 < kCuts.size() ? kCuts[i + 1].beat : kEnd; }

}  // namespace selvara::bake::hexterrain
