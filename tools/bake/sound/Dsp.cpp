/*
 * Computes sine from a phase in cycles by filling a 4096-step table once at start-up and
 * interpolating linearly between neighbouring entries.
 */
#include "sound/Dsp.h"

#include <array>

namespace selvara::sound {

namespace {
constexpr int kTableSize = 4096;

// The extra last entry closes the cycle, so interpolation can read index + 1 from the final step
// without wrapping.
std::array<float, kTableSize + 1> buildTable() {
    std::array<float, kTableSize + 1> table{};
    for (int i = 0; i <= kTableSize; ++i) table[i] = static_cast<float>(std::sin(2.0 * 3.141592653589793 * i / kTableSize));
    return table;
}

const std::array<float, kTableSize + 1> kTable = buildTable();
}  // namespace

float fastSine(float cycles) {
    // Truncation instead of floor: floor is a library call on the baseline instruction set.
    float wrapped = cycles - static_cast<float>(static_cast<int>(cycles));
    // Truncation rounds toward zero, so a phase of -1.25 leaves -0.25 and becomes 0.75 here.
    if (wrapped < 0.0f) wrapped += 1.0f;
    float position = wrapped * kTableSize;
    int index = static_cast<int>(position);
    // Adding 1 to a tiny negative phase can round to exactly 1.0, which would index one step too
    // far.
    if (index >= kTableSize) index = kTableSize - 1;
    float fraction = position - static_cast<float>(index);
    return kTable[index] + (kTable[index + 1] - kTable[index]) * fraction;
}

}  // namespace selvara::sound
