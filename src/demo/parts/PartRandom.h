#pragma once
// The parts' random numbers: a 32-bit multiplicative generator (state × 16807 modulo 2^32) whose
// uniform values are built from the state's high bits as an IEEE single, and Gaussian values by the
// polar method on the same state. Starting from state 1 it gives the same sequence on every run and
// every platform, which is what places particles identically frame after frame and run after run.
#include <cstdint>

namespace selvara {

class PartRandom {
public:
    explicit PartRandom(uint32_t seed = 1) : state(seed) {}

    // One step; a value in [-1, 1).
    float uniform();
    // Polar method: pairs of uniform values until one falls inside the unit circle (not at its
    // centre); consumes two steps per attempt.
    float gaussian(float sigma);

    void restart(uint32_t seed = 1) { state = seed; }
    uint32_t currentState() const { return state; }

private:
    uint32_t state;
};

}  // namespace selvara
