#pragma once
// Deterministic noise and pattern functions for the content tool. Everything is integer-hashed, so the
// same arguments give the same value on every machine and every run. The periodic variants wrap with a
// whole number of lattice cells, which is what makes a texture built from them tile without a seam.
#include <cstdint>

namespace selvara::bake {

uint32_t hash32(uint32_t x);
uint32_t hash3(int x, int y, uint32_t seed);
// A value in [0, 1) for a lattice point.
float hashUnit(int x, int y, uint32_t seed);

// Value noise in [0, 1], smooth, repeating every `period` units in x and y.
float valueNoise(float x, float y, int period, uint32_t seed);
// Gradient noise in roughly [-1, 1], repeating every `period` units.
float gradientNoise(float x, float y, int period, uint32_t seed);
// Fractal sum of gradient noise, normalised to roughly [-1, 1]; each octave doubles the frequency and
// the period, so the sum tiles with the base period.
float fbm(float x, float y, int period, int octaves, uint32_t seed, float gain = 0.5f);
// Ridged fractal in [0, 1]: sharp crests where the noise crosses zero.
float ridged(float x, float y, int period, int octaves, uint32_t seed);

// Distances to the nearest and second-nearest feature point of a jittered grid (one point per cell),
// repeating every `period` cells; id identifies the nearest cell.
struct Cellular {
    float f1 = 0.0f, f2 = 0.0f;
    uint32_t id = 0;
    float cx = 0.0f, cy = 0.0f;  // the nearest feature point
};
Cellular cellular(float x, float y, int period, uint32_t seed);

// Small deterministic generator for placing things (splats, rivets, stars).
class Random {
public:
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    uint32_t next();
    float unit();                     // [0, 1)
    float range(float lo, float hi);  // [lo, hi)
private:
    uint32_t state;
};

float smoothstep(float a, float b, float x);
float clamp01(float x);
float mix(float a, float b, float t);

}  // namespace selvara::bake
