#pragma once
// What the spike room and the content tool that writes its files must agree on: the scene items the
// part builds from, the box block's pattern and span, and the worms' length. Written once here and
// read by both.
#include <array>
#include <cstdint>

namespace selvara::SpikeRoomLayout {

// Scene items: 1 the figure, 2-3 the viruses, 4-5 the worms' paths, 6 the sculpture, 7-72 the
// robot's parts (layer n is range n - 1 of the robot), 73-79 the box block's columns.
inline constexpr int32_t MinimumItemCount = 80;
inline constexpr int32_t FigureItem = 1;
inline constexpr int32_t FirstVirusItem = 2;
inline constexpr int32_t VirusCount = 2;
inline constexpr int32_t FirstWormItem = 4;
inline constexpr int32_t WormCount = 2;
inline constexpr int32_t MogopItem = 6;
inline constexpr int32_t FirstRobotItem = 7;
inline constexpr int32_t RobotPartCount = 66;
inline constexpr int32_t FirstBoxItem = 73;
inline constexpr int32_t BoxColumnCount = 7;

// The box raised on each half-beat step of the block's 8-beat phrase, from BoxBlockStart.
inline constexpr std::array<int32_t, 16> BoxPattern = {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 6, 5, 4, 3, 4};
inline constexpr float BoxStep = 0.5f;
inline constexpr float BoxPhrase = 8.0f;
// Beats the box block exists, in the room and in the pins, both ends included.
inline constexpr float BoxBlockStart = 288.0f;
inline constexpr float BoxBlockEnd = 320.0f;

// How far back along its path a worm reaches from its head, in beats.
inline constexpr float WormLength = 64.0f;

}  // namespace selvara::SpikeRoomLayout
