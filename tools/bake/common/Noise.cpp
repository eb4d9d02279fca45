/*
 * Computes repeatable pseudo-random patterns from integer hashes of lattice cells. The noise
 * functions split a position into a cell and a fraction, hash the wrapped cell numbers with the
 * seed, and blend or compare the results. The fractal sums stack gradientNoise at doubling
 * frequencies. Random is separate: it carries a state, so its results depend on the order of the
 * calls.
 */
#include "common/Noise.h"

#include <cmath>

namespace selvara::bake {

namespace {
int wrap(int v, int period) {
    // A period of zero or less turns wrapping off. The remainder of a negative number is negative
    // in C++, so it is lifted: -1 with period 4 gives 3.
    if (period <= 0) return v;
    int r = v % period;
    return r < 0 ? r + period : r;
}
struct Direction {
    float x, y;
};
// 256 evenly spread unit directions: the gradients of the gradient noise.
const Direction* gradientTable() {
    static const auto table = [] {
        static Direction t[256];
        for (int i = 0; i < 256; ++i) {
            // 97 is odd, so i * 97 % 256 visits each of the 256 angles once, in scattered order:
            // 0, 97, 194, 35.
            float a = (i * 97 % 256) * (6.2831853f / 256.0f);
            t[i] = {std::cos(a), std::sin(a)};
        }
        return t;
    }();
    return table;
}
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
}  // namespace

uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

uint32_t hash3(int x, int y, uint32_t seed) {
    return hash32(static_cast<uint32_t>(x) * 0x8da6b343U ^ hash32(static_cast<uint32_t>(y) * 0xd8163841U ^ seed));
}

// The 24 bits kept fit a float exactly, so the result cannot round up to 1.
float hashUnit(int x, int y, uint32_t seed) { return (hash3(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

float valueNoise(float x, float y, int period, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = fade(x - fx), ty = fade(y - fy);
    // Both corners are wrapped separately: with period 4, cell 3 blends towards cell 0, which
    // closes the seam.
    int x0 = wrap(ix, period), x1 = wrap(ix + 1, period), y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    float a = hashUnit(x0, y0, seed), b = hashUnit(x1, y0, seed);
    float c = hashUnit(x0, y1, seed), d = hashUnit(x1, y1, seed);
    return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

float gradientNoise(float x, float y, int period, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float dx = x - fx, dy = y - fy;
    auto grad = [&](int cx, int cy, float ox, float oy) {
        const Direction& d = gradientTable()[hash3(wrap(cx, period), wrap(cy, period), seed) >> 24];
        return d.x * ox + d.y * oy;
    };
    float a = grad(ix, iy, dx, dy), b = grad(ix + 1, iy, dx - 1.0f, dy);
    float c = grad(ix, iy + 1, dx, dy - 1.0f), d = grad(ix + 1, iy + 1, dx - 1.0f, dy - 1.0f);
    float tx = fade(dx), ty = fade(dy);
    // With unit gradients the blend peaks at about 0.707, in the middle of a cell, so the square
    // root of 2 stretches it to about 1.
    return mix(mix(a, b, tx), mix(c, d, tx), ty) * 1.41421356f;
}

float fbm(float x, float y, int period, int octaves, uint32_t seed, float gain) {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * gradientNoise(x, y, period, seed + static_cast<uint32_t>(o) * 1013u);
        norm += amplitude;
        amplitude *= gain;
        x *= 2.0f;
        y *= 2.0f;
        // The period doubles along with the coordinates, so the finer octave still repeats over
        // the same stretch of the input.
        if (period > 0) period *= 2;
    }
    // At least one octave is needed, otherwise this divides zero by zero.
    return sum / norm;
}

float ridged(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        float n = 1.0f - std::fabs(gradientNoise(x, y, period, seed + static_cast<uint32_t>(o) * 7919u));
        sum += amplitude * n * n;
        norm += amplitude;
        amplitude *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
        if (period > 0) period *= 2;
    }
    return sum / norm;
}

Cellular cellular(float x, float y, int period, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    Cellular result;
    result.f1 = result.f2 = 1e9f;
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            int cx = ix + ox, cy = iy + oy;
            int wx = wrap(cx, period), wy = wrap(cy, period);
            // The hash takes the wrapped cell but the position the unwrapped one. With period 4,
            // cell 4 has the jitter of cell 0 and yet lies at 4 and beyond, so distances stay
            // right across the seam.
            float px = cx + hashUnit(wx, wy, seed), py = cy + hashUnit(wx, wy, seed ^ 0x5bd1e995U);
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < result.f1) {
                // The former nearest point becomes the second nearest before it is overwritten.
                result.f2 = result.f1;
                result.f1 = d;
                result.id = hash3(wx, wy, seed ^ 0x27d4eb2fU);
                result.cx = px;
                result.cy = py;
            } else if (d < result.f2) {
                result.f2 = d;
            }
        }
    }
    return result;
}

uint32_t Random::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

float Random::unit() { return (next() >> 8) * (1.0f / 16777216.0f); }
float Random::range(float lo, float hi) { return lo + (hi - lo) * unit(); }

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
float smoothstep(float a, float b, float x) {
    // The edges must differ. They may be given in falling order: a = 1, b = 0, x = 0.25 gives t =
    // 0.75 and a result of about 0.84.
    float t = clamp01((x - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}
float mix(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace selvara::bake
