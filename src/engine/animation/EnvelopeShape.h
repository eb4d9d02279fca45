#pragma once
// The numbers of an envelope's key shapes and of its behaviours before the first and after the last
// key, as scene files and binary envelope records store them. Whatever writes such files takes its
// numbers from here.
#include <cstdint>

namespace greyfern {

namespace EnvelopeShape {
constexpr int32_t TCB = 0;
constexpr int32_t Hermite = 1;
constexpr int32_t Bezier = 2;
constexpr int32_t Linear = 3;
constexpr int32_t Stepped = 4;
constexpr int32_t Bezier2D = 5;
// Stored by some files; evaluated exactly like Hermite.
constexpr int32_t Hermite2 = 6;
}  // namespace EnvelopeShape

namespace EnvelopeBehavior {
constexpr int32_t Reset = 0;
constexpr int32_t Constant = 1;
constexpr int32_t Repeat = 2;
constexpr int32_t Oscillate = 3;
constexpr int32_t OffsetRepeat = 4;
constexpr int32_t Linear = 5;
}  // namespace EnvelopeBehavior

}  // namespace greyfern
