#pragma once
// The spike room's own schedule, read by both of its writers: the cuts between its cameras, the
// phrases on which the figure and the viruses go from the room into the pins and back, when the
// robot walks and when it dances, and the layout of the room (the pin field, the box block and the
// spots where the objects stand) that the shots are composed around. Every entry lies on a bar or
// phrase of the timing sheet.
#include <array>

#include "engine/core/Vector3.h"
#include "timing/TimingSheet.h"

namespace selvara::bake::spikeroom {

inline constexpr double kStart = 224.0;
inline constexpr double kEnd = 354.0;
// The box block's span: the box pattern of the timing sheet.
inline constexpr double kBoxesStart = timing::BoxPatternSpan.start;
inline constexpr double kBoxesEnd = timing::BoxPatternSpan.end;

struct Cut {
    double beat;
    int camera;
};

inline constexpr int kCameraCount = 4;

// Cuts on the phrases; every bar of the box block gets its own angle.
inline constexpr std::array<Cut, 12> kCuts = {{
    {224, 0},
    {240, 1},
    {256, 2},
    {272, 3},
    {288, 0},
    {296, 1},
    {304, 2},
    {312, 3},
    {320, 0},
    {336, 1},
    {344, 2},
    {352, 3},
}};

// Phrase by phrase from 224: true where the object is felt only through the pins. The phrase from
// 352 is the last two beats.
inline constexpr double kPhrase = timing::BeatsPerPhrase;
inline constexpr std::array<bool, 9> kFigureInPins = {false, true, true, false, true, true, false, true, true};
inline constexpr std::array<bool, 9> kVirusesInPins = {true, false, true, true, false, true, false, false, false};

// The robot walks a loop of the field, dances through the box block's span beside it and walks on.
inline constexpr double kLapBeats = 64.0;
inline constexpr float kRobotScale = 1.4f;

// Where the things stand on the field (y = 0 is the floor; the field spans |x| <= 24, |z| <= 15).
inline const greyfern::Vector3 kFigureSpot(11.0f, 0.0f, -6.0f);
inline const greyfern::Vector3 kMogopSpot(-6.0f, 0.0f, 5.0f);
inline constexpr float kBlockZ = -1.0f;
inline constexpr float kBlockSpacing = 2.0f;
// The walk's ellipse about the field's centre; the robot starts (and dances) on its -x end.
inline constexpr float kWalkRadiusX = 17.0f;
inline constexpr float kWalkRadiusZ = 10.0f;

}  // namespace selvara::bake::spikeroom
