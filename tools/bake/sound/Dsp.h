#pragma once
// Small building blocks of the soundtrack's synthesizer: the sample clock, a seeded noise source,
// band-limited oscillators, a state-variable filter and envelope shapes. All are plain values with
// no global state, so every voice renders the same samples whatever thread runs it and in whatever
// order; the track is byte-identical from one bake to the next.
#include <cmath>
#include <cstdint>

namespace selvara::sound {

inline constexpr int SampleRate = 44100;
inline constexpr float Pi = 3.14159265f;
inline constexpr float TwoPi = 6.28318531f;

inline float midiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }
inline float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

// White noise in [-1, 1) from a 32-bit xorshift; the seed fixes the sequence.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 0x9e3779b9u) {
        if (state == 0) state = 1;
    }
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
};

// Removes the aliasing step of a naive saw or square (the polynomial band-limited step).
inline float polyBlep(float phase, float increment) {
    if (phase < increment) {
        float t = phase / increment;
        return t + t - t * t - 1.0f;
    }
    if (phase > 1.0f - increment) {
        float t = (phase - 1.0f) / increment;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// A phase accumulator in cycles; `advance` takes the frequency of this sample.
struct Oscillator {
    float phase = 0.0f;
    float increment = 0.0f;
    void advance(float hz) {
        increment = hz / SampleRate;
        phase += increment;
        while (phase >= 1.0f) phase -= 1.0f;
    }
    float sine() const { return std::sin(TwoPi * phase); }
    float saw() const { return 2.0f * phase - 1.0f - polyBlep(phase, increment); }
    float square(float width = 0.5f) const {
        float shifted = phase + (1.0f - width);
        if (shifted >= 1.0f) shifted -= 1.0f;
        float naive = phase < width ? 1.0f : -1.0f;
        return naive + polyBlep(phase, increment) - polyBlep(shifted, increment);
    }
};

// Zero-delay-feedback state-variable filter: low, band and high outputs of one input, stable
// under fast cutoff sweeps. `set` costs a tangent, so sweeping voices call it every few samples.
struct Svf {
    float ic1 = 0.0f, ic2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 2.0f;
    float low = 0.0f, band = 0.0f, high = 0.0f;
    void set(float cutoffHz, float resonance) {
        cutoffHz = std::fmin(std::fmax(cutoffHz, 20.0f), SampleRate * 0.45f);
        float g = std::tan(Pi * cutoffHz / SampleRate);
        k = 2.0f - 2.0f * std::fmin(resonance, 0.98f);
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void process(float input) {
        float v3 = input - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        low = v2;
        band = v1;
        high = input - k * v1 - v2;
    }
};

// Sine of a phase given in cycles, from a table: the bells and pads need many partials per sample.
struct SineTable {
    static constexpr int Size = 4096;
    float values[Size + 1];
    SineTable() {
        for (int i = 0; i <= Size; ++i) values[i] = static_cast<float>(std::sin(2.0 * 3.141592653589793 * i / Size));
    }
};
inline const SineTable Sines;

inline float fastSine(float cycles) {
    // Truncation instead of floor: floor is a library call on the baseline instruction set.
    float wrapped = cycles - static_cast<float>(static_cast<int>(cycles));
    if (wrapped < 0.0f) wrapped += 1.0f;
    float position = wrapped * SineTable::Size;
    int index = static_cast<int>(position);
    if (index >= SineTable::Size) index = SineTable::Size - 1;
    float fraction = position - static_cast<float>(index);
    return Sines.values[index] + (Sines.values[index + 1] - Sines.values[index]) * fraction;
}

// One-pole low-pass, for smoothing and damping.
struct OnePole {
    float state = 0.0f;
    float process(float input, float coefficient) { return state += coefficient * (input - state); }
};

inline float onePoleCoefficient(float cutoffHz) { return 1.0f - std::exp(-TwoPi * cutoffHz / SampleRate); }

// Exponential decay to -60 dB after `seconds`.
inline float decay(float t, float seconds) { return std::exp(-6.9f * t / seconds); }

// An exponential decay stepped per sample (one multiply instead of an exponential).
struct Decay {
    float value;
    float factor;
    // Falls to -60 dB after `seconds`.
    explicit Decay(float seconds, float start = 1.0f)
        : value(start), factor(std::exp(-6.9f / (seconds * SampleRate))) {}
    float next() {
        float v = value;
        value *= factor;
        return v;
    }
};

// Attack, decay to sustain, hold while the note is down, release after `noteSeconds`.
inline float adsr(float t, float noteSeconds, float attack, float decaySeconds, float sustain, float release) {
    float level;
    if (t < attack) level = t / attack;
    else level = sustain + (1.0f - sustain) * decay(t - attack, decaySeconds);
    if (t > noteSeconds) {
        float heldLevel = noteSeconds < attack ? noteSeconds / attack
                                               : sustain + (1.0f - sustain) * decay(noteSeconds - attack, decaySeconds);
        level = std::fmin(level, heldLevel) * decay(t - noteSeconds, release);
    }
    return level;
}

// Soft clipping that keeps small signals linear: a rational tanh, exact enough for a drive stage
// and much cheaper than the library's.
inline float saturate(float x) {
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

}  // namespace selvara::sound
