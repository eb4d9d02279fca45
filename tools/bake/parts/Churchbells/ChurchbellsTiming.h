#pragma once
// The bell part's own schedule, read by both of its writers: which camera is on screen from which
// beat (the scene file animates each camera through its shots, the data file's camera-switch
// envelope cuts between them), and the swing of the hidden bells, whose extremes fall on the bell
// strikes of the timing sheet. Every cut lies on a phrase or a bar.
#include <array>

namespace selvara::bake::churchbells {

inline constexpr double kStart = 128.0;
inline constexpr double kSpheres = 192.0;
inline constexpr double kEnd = 224.0;

struct Cut {
    double beat;
    int camera;
};

inline constexpr int kCameraCount = 4;

// Cuts on every phrase, and on the bars of the last phrase, where the fill runs into the next part.
inline constexpr std::array<Cut, 8> kCuts = {{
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
inline constexpr double kSwingHalfPeriod = 4.0;

}  // namespace selvara::bake::churchbells
