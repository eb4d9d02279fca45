#include "demo/parts/PartRandom.h"

#include <cmath>
#include <cstring>

namespace selvara {

float PartRandom::uniform() {
    state *= 16807u;
    // The mantissa from the state's top bits under the exponent of 2: a value in [2, 4).
    uint32_t bits = (state >> 9) | 0x40000000u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value - 3.0f;
}

float PartRandom::gaussian(float sigma) {
    float u, v, s;
    do {
        u = uniform();
        v = uniform();
        s = u * u + v * v;
    } while (s > 1.0f || s == 0.0f);
    return u * std::sqrt(-2.0f * std::log(s) / s) * sigma;
}

}  // namespace selvara
