#include "render/GradientNoise.h"

#include <cstdint>
#include <random>
#include <utility>

namespace selvara {

namespace {

constexpr int32_t tableSize = 4096;
// The lattice repeats every 256 units; a film-noise offset never travels that far in one part.
constexpr int32_t latticeMask = 255;

int32_t permutation[tableSize + 2];
float gradients[tableSize + 2];

}  // namespace

void initNoiseTables() {
    // Default-constructed on purpose: the fixed seed is what makes every run alike.
    std::minstd_rand generator;
    for (int32_t i = 0; i < tableSize; ++i) {
        permutation[i] = i;
        gradients[i] = static_cast<float>(static_cast<int32_t>(generator() % (2 * tableSize)) - tableSize) /
                       static_cast<float>(tableSize);
    }
    for (int32_t i = tableSize - 1; i > 0; --i) {
        std::swap(permutation[i], permutation[generator() % tableSize]);
    }
    for (int32_t i = 0; i < 2; ++i) {
        permutation[tableSize + i] = permutation[i];
        gradients[tableSize + i] = gradients[i];
    }
}

float noise1(float x) {
    float u = x + static_cast<float>(tableSize);
    int32_t i = static_cast<int32_t>(u);
    float f = u - static_cast<float>(i);
    float a = gradients[permutation[i & latticeMask]] * f;
    float b = gradients[permutation[(i + 1) & latticeMask]] * (f - 1.0f);
    return a + (b - a) * f * f * (3.0f - 2.0f * f);
}

}  // namespace selvara
