#include "sound/Effects.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "sound/Dsp.h"

namespace selvara::sound {

void addPingPongDelay(const std::vector<float>& send, int delayFrames, float feedback, std::vector<float>& left,
                      std::vector<float>& right) {
    // delayFrames must be at least 1, because the lines are indexed straight away. An impulse at
    // frame 0 is heard on the left at delayFrames, on the right at twice that scaled by feedback,
    // then on the left again at three times that scaled by feedback squared.
    std::vector<float> lineLeft(delayFrames, 0.0f), lineRight(delayFrames, 0.0f);
    OnePole dampLeft, dampRight;
    float coefficient = onePoleCoefficient(3500.0f);
    size_t position = 0;
    for (size_t i = 0; i < send.size(); ++i) {
        float outLeft = lineLeft[position];
        float outRight = lineRight[position];
        // The input enters on the left; each side feeds the other, so repeats alternate.
        lineLeft[position] = send[i] + dampRight.process(outRight, coefficient) * feedback;
        lineRight[position] = dampLeft.process(outLeft, coefficient) * feedback;
        left[i] += outLeft;
        right[i] += outRight;
        if (++position == static_cast<size_t>(delayFrames)) position = 0;
    }
}

namespace {

// A delay loop with a low-pass in its feedback path: store mixes the delayed output with its own
// past, so higher damping makes the highs die sooner than the lows.
struct Comb {
    std::vector<float> line;
    size_t position = 0;
    float store = 0.0f;
    float process(float input, float feedback, float damping) {
        float output = line[position];
        store = output * (1.0f - damping) + store * damping;
        line[position] = input + store * feedback;
        if (++position == line.size()) position = 0;
        return output;
    }
};

// Spreads each comb echo into a denser series of smaller ones; the inner gain of 0.5 halves what
// circulates on each pass, so the loop dies out.
struct AllPass {
    std::vector<float> line;
    size_t position = 0;
    float process(float input) {
        float buffered = line[position];
        line[position] = input + buffered * 0.5f;
        if (++position == line.size()) position = 0;
        return buffered - input;
    }
};

void reverbSide(const std::vector<float>& send, int spread, float roomSize, float damping, std::vector<float>& out) {
    static constexpr int Combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int AllPasses[] = {556, 441, 341, 225};
    Comb combs[8];
    AllPass allPasses[4];
    for (int k = 0; k < 8; ++k) combs[k].line.assign(Combs[k] + spread, 0.0f);
    for (int k = 0; k < 4; ++k) allPasses[k].line.assign(AllPasses[k] + spread, 0.0f);
    // A roomSize of 0 to 1 maps to feedback of 0.7 to 0.98. It must stay below 1, or the combs
    // would never decay.
    float feedback = 0.7f + 0.28f * roomSize;
    for (size_t i = 0; i < send.size(); ++i) {
        // The combs build up steady input: at feedback 0.98 each can reach a gain of 1 / (1 -
        // 0.98) = 50, and eight are summed, hence the small input scale.
        float input = send[i] * 0.015f;
        float sum = 0.0f;
        for (Comb& comb : combs) sum += comb.process(input, feedback, damping);
        for (AllPass& allPass : allPasses) sum = allPass.process(sum);
        out[i] += sum;
    }
}

}  // namespace

void addReverb(const std::vector<float>& send, float roomSize, float damping, int spread, std::vector<float>& out) {
    reverbSide(send, spread, roomSize, damping, out);
}

void limit(std::vector<float>& left, std::vector<float>& right, float ceiling, float releaseSeconds) {
    const size_t frames = left.size();
    const size_t lookAhead = SampleRate / 200;  // 5 ms
    // needed[i]: the gain that brings frame i under the ceiling.
    // The peak of a frame includes the waveform between it and the next (a cubic through four
    // samples at a quarter, a half and three quarters), so the limited signal stays under the
    // ceiling between samples too, where a player's reconstruction filter puts its peaks.
    auto between = [&](const std::vector<float>& x, size_t i) {
        float peak = std::fabs(x[i]);
        if (i == 0 || i + 2 >= x.size()) return peak;
        float p0 = x[i - 1], p1 = x[i], p2 = x[i + 1], p3 = x[i + 2];
        for (float t : {0.25f, 0.5f, 0.75f}) {
            float v = p1 + 0.5f * t * (p2 - p0 + t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
            peak = std::max(peak, std::fabs(v));
        }
        return peak;
    };
    std::vector<float> gain(frames);
    for (size_t i = 0; i < frames; ++i) {
        float peak = std::max(between(left, i), between(right, i));
        gain[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    // Minimum over the window [i - lookAhead, i], then a moving average over [i, i + lookAhead]:
    // every averaged value includes a minimum over frame i, so the result never exceeds needed[i].
    std::vector<float> minimum(frames);
    std::deque<size_t> window;
    for (size_t i = 0; i < frames; ++i) {
        while (!window.empty() && gain[window.back()] >= gain[i]) window.pop_back();
        window.push_back(i);
        if (window.front() + lookAhead < i) window.pop_front();
        minimum[i] = gain[window.front()];
    }
    double sum = 0.0;
    for (size_t j = 0; j <= lookAhead && j < frames; ++j) sum += minimum[j];
    float release = 1.0f - std::exp(-1.0f / (releaseSeconds * SampleRate));
    float smoothed = 1.0f;
    for (size_t i = 0; i < frames; ++i) {
        size_t count = std::min(lookAhead + 1, frames - i);
        float average = static_cast<float>(sum / static_cast<double>(count));
        // Rounding in the running sum must not lift the gain above what frame i needs.
        average = std::min(average, minimum[i]);
        sum -= minimum[i];
        if (i + lookAhead + 1 < frames) sum += minimum[i + lookAhead + 1];
        smoothed = average < smoothed ? average : smoothed + (average - smoothed) * release;
        left[i] *= smoothed;
        right[i] *= smoothed;
    }
}

}  // namespace selvara::sound
