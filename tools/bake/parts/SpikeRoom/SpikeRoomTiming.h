#pragma once
// The spike room's own schedule, read by both of its writers: the cuts between its cameras, the
// phrases on which the figure and the viruses go from the room into the pins and back, when the
// robot walks and when it dances, and the layout of the room (the pin field, the box block and the
// spots where the objects stand) that the shots are composed around. Every entry lies on a bar or
// phrase of the timing sheet.
#include <array>

#include "demo/PartTable.h"
#include "demo/parts/SpikeRoomLayout.h"
#include "engine/core/Vector3.h"
#include "scenes/Shots.h"
#include "timing/TimingSheet.h"

namespace selvara::bake::spikeroom {

inline constexpr double Start = partInfo(PartId::SpikeRoom).startBeat;
inline constexpr double End = partInfo(PartId::SpikeRoom).endBeat;
// The box block's span, which is the timing sheet's box pattern.
inline constexpr double BoxesStart = SpikeRoomLayout::BoxBlockStart;
inline constexpr double BoxesEnd = SpikeRoomLayout::BoxBlockEnd;
inline constexpr double Phrase = timing::BeatsPerPhrase;

inline constexpr int CameraCount = 4;

// Cuts on the phrases; every bar of the box block gets its own angle.
inline constexpr std::array<CameraCut, 12> Cuts = {{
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

// Phrase by phrase from the start: true where the object is felt only through the pins. The phrase
// from 352 is the last two beats.
inline constexpr std::array<bool, 9> FigureInPins = {false, true, true, false, true, true, false, true, true};
inline constexpr std::array<bool, 9> VirusesInPins = {true, false, true, true, false, true, false, false, false};

// The robot walks a loop of the field, dances beside the box block while it pumps and walks on.
inline constexpr double LapBeats = 64.0;
inline constexpr float RobotScale = 1.4f;

// Where things stand on the field (y = 0 is the floor; the pins cover |x| <= 24, |z| <= 15).
inline const greyfern::Vector3 FigureSpot(11.0f, 0.0f, -6.0f);
inline const greyfern::Vector3 MogopSpot(-6.0f, 0.0f, 5.0f);
inline constexpr float BlockZ = -1.0f;
inline constexpr float BlockSpacing = 2.0f;
// The walk's ellipse about the field's centre; the robot starts (and dances) on its -x end.
inline constexpr float WalkRadiusX = 17.0f;
inline constexpr float WalkRadiusZ = 10.0f;

}  // namespace selvara::bake::spikeroom
