/*
 * Reduces a stereo signal to loudness, peak, band-energy and stereo-width numbers, then prints
 * them as a table. For loudness, the samples pass two filters per channel, are averaged into 100
 * ms power steps, and the steps are joined into overlapping blocks that two gates thin out.
 * measureMix runs that chain on the whole mix and again on each section with fresh filter state,
 * so a section's figure does not depend on the sound before it. Nothing is kept between calls.
 */
#include "sound/SoundFigures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "sound/Dsp.h"
#include "timing/TimingSheet.h"

namespace selvara::sound {

namespace {

constexpr double Rate = SampleRate;
// At 140 beats per minute this is 44100 * 60 / 140 = 18900 frames.
constexpr double FramesPerBeat = Rate * timing::SecondsPerBeat;

// A direct-form biquad in double precision.
struct Biquad {
    // The defaults pass the signal unchanged; real coefficients must already be divided by a0. z1
    // and z2 hold the history, so an instance serves one stage of one channel.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double process(double x) {
        double y = b0 * x + z1;
        // z1 needs the previous z2, so it has to be updated before the next line overwrites z2.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The K-weighting of BS.1770: a high shelf of about +4 dB above 1.7 kHz (the head) followed by a
// second-order high-pass near 38 Hz (the revised low-frequency B curve), derived for our rate.
void kWeighting(Biquad& shelf, Biquad& highPass) {
    double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The tangent pre-warps the corner for the bilinear transform, so it lands on f0 at this
    // sample rate.
    double k = std::tan(M_PI * f0 / Rate);
    // vh is the linear gain far above the corner, about 1.585 for 4 dB. At 0 Hz the shelf's
    // numerator and denominator both sum to 4k²/a0, so the lows pass at unit gain.
    double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    shelf.b0 = (vh + vb * k / q + k * k) / a0;
    shelf.b1 = 2.0 * (k * k - vh) / a0;
    shelf.b2 = (vh - vb * k / q + k * k) / a0;
    shelf.a1 = 2.0 * (k * k - 1.0) / a0;
    shelf.a2 = (1.0 - k / q + k * k) / a0;
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(M_PI * f0 / Rate);
    a0 = 1.0 + k / q + k * k;
    // The numerator sums to zero, so a constant offset in the samples adds no loudness once the
    // filter has settled.
    highPass.b0 = 1.0;
    highPass.b1 = -2.0;
    highPass.b2 = 1.0;
    highPass.a1 = 2.0 * (k * k - 1.0) / a0;
    highPass.a2 = (1.0 - k / q + k * k) / a0;
}

constexpr size_t StepFrames = 4410;  // 100 ms: blocks of 400 ms overlap by three quarters

// K-weighted power of both channels summed, per 100 ms step of the whole signal.
std::vector<double> stepPowers(const std::vector<float>& left, const std::vector<float>& right, size_t first,
                               size_t last) {
    std::vector<double> steps;
    Biquad shelf[2], highPass[2];
    // Both channels get the same coefficients but keep their own filter history.
    kWeighting(shelf[0], highPass[0]);
    kWeighting(shelf[1], highPass[1]);
    double sum = 0.0;
    size_t inStep = 0;
    for (size_t i = first; i < last; ++i) {
        double l = highPass[0].process(shelf[0].process(left[i]));
        double r = highPass[1].process(shelf[1].process(right[i]));
        sum += l * l + r * r;
        // Only full steps are stored: frames left over at the end are dropped, and fewer than 4410
        // frames give an empty list.
        if (++inStep == StepFrames) {
            steps.push_back(sum / StepFrames);
            sum = 0.0;
            inStep = 0;
        }
    }
    return steps;
}

// Zero power has no logarithm, so it maps to the -70 floor. A power of 0.01 gives -0.691 - 20 =
// -20.691 LUFS.
double toLufs(double power) { return power > 0.0 ? -0.691 + 10.0 * std::log10(power) : -70.0; }

// Averages are taken over powers, not decibels. The first pass keeps blocks above -70 LUFS; the
// second keeps those above a gate 10 LU under the first result. If the first pass gives -20 LUFS,
// blocks at -30 or lower no longer count, so quiet passages do not pull the figure down.
double gatedLoudness(const std::vector<double>& steps) {
    std::vector<double> blocks;
    // Blocks advance by one step, so ten steps give seven blocks. Under 400 ms there are none and
    // the result is -70.
    for (size_t i = 0; i + 4 <= steps.size(); ++i) blocks.push_back(0.25 * (steps[i] + steps[i + 1] + steps[i + 2] + steps[i + 3]));
    auto meanAbove = [&](double gateLufs) {
        double sum = 0.0;
        size_t count = 0;
        for (double b : blocks)
            if (toLufs(b) > gateLufs) {
                sum += b;
                ++count;
            }
        return count ? sum / static_cast<double>(count) : 0.0;
    };
    double ungated = meanAbove(-70.0);
    if (ungated <= 0.0) return -70.0;
    return toLufs(meanAbove(toLufs(ungated) - 10.0));
}

// In-place radix-2 FFT of a power-of-two length.
void fft(std::vector<std::complex<double>>& data) {
    const size_t n = data.size();
    // Reorders the data by reversed index bits, with j counting up from the top bit: for n = 8, i
    // = 1, 2, 3 pairs with j = 4, 2, 6. The i < j test swaps a pair once instead of swapping it
    // back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    // Merges neighbouring transforms of half the length, doubling until one spans the data. The
    // result is not scaled by 1/n, which cancels out in the energy shares.
    for (size_t length = 2; length <= n; length <<= 1) {
        std::complex<double> step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(length));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k) {
                std::complex<double> u = data[i + k], v = data[i + k + length / 2] * w;
                data[i + k] = u + v;
                data[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Shares of the energy of [first, last) below 40 Hz and between 2 and 8 kHz, both channels, from
// Hann-windowed 16384-point spectra (2.7 Hz bins, so a low tone does not leak over the 40 Hz line) at
// half overlap.
void bandShares(const std::vector<float>& left, const std::vector<float>& right, size_t first, size_t last,
                double& below40, double& band2to8k) {
    constexpr size_t Size = 16384;
    std::vector<double> window(Size);
    for (size_t i = 0; i < Size; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / Size);
    double total = 0.0, low = 0.0, presence = 0.0;
    std::vector<std::complex<double>> buffer(Size);
    // Only whole windows are read, so a range shorter than 16384 frames (about 0.37 s) leaves both
    // shares at 0.
    for (size_t start = first; start + Size <= last; start += Size / 2) {
        // Left in the real part, right in the imaginary part: one transform for both channels.
        for (size_t i = 0; i < Size; ++i) buffer[i] = {left[start + i] * window[i], right[start + i] * window[i]};
        fft(buffer);
        for (size_t k = 1; k < Size / 2; ++k) {
            // Bin k and the conjugate of its mirror bin separate the two real signals: their sum
            // is twice the left spectrum, their difference twice the right one times i.
            std::complex<double> a = buffer[k], b = std::conj(buffer[Size - k]);
            double power = 0.5 * (std::norm(a + b) + std::norm(a - b));  // |L|² + |R|², times two
            double hz = static_cast<double>(k) * Rate / Size;
            total += power;
            // With 2.69 Hz per bin, bins 1 to 14 count as low; bin 15 is already at 40.4 Hz.
            if (hz < 40.0) low += power;
            if (hz >= 2000.0 && hz < 8000.0) presence += power;
        }
    }
    below40 = total > 0.0 ? low / total : 0.0;
    band2to8k = total > 0.0 ? presence / total : 0.0;
}

}  // namespace

double integratedLoudness(const std::vector<float>& left, const std::vector<float>& right, size_t firstFrame,
                          size_t lastFrame) {
    // Clamping to the shorter channel also makes the default lastFrame mean the end of the signal.
    lastFrame = std::min({lastFrame, left.size(), right.size()});
    if (firstFrame >= lastFrame) return -70.0;
    return gatedLoudness(stepPowers(left, right, firstFrame, lastFrame));
}

double truePeakDb(const std::vector<float>& left, const std::vector<float>& right) {
    // Windowed-sinc interpolator, 24 taps per phase of four.
    constexpr int Phases = 4, Taps = 24;
    double h[Phases][Taps];
    for (int p = 0; p < Phases; ++p)
        for (int j = 0; j < Taps; ++j) {
            // The kernel is centred between taps 11 and 12, so each phase reads the signal a
            // quarter sample further back. For p = 2 the centre lies at j = 11.5.
            double x = (j - Taps / 2 + 1) - static_cast<double>(p) / Phases;  // distance in input samples
            double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            double w = 0.5 + 0.5 * std::cos(M_PI * x / (Taps / 2 + 0.5));
            h[p][j] = sinc * w;
        }
    double peak = 0.0;
    for (const std::vector<float>* channel : {&left, &right}) {
        const std::vector<float>& x = *channel;
        for (size_t i = Taps; i < x.size(); ++i) {
            peak = std::max(peak, static_cast<double>(std::fabs(x[i])));
            // Phase 0 would only reproduce an input sample, which the line above already covers,
            // so just the three in-between positions are computed.
            for (int p = 1; p < Phases; ++p) {
                double sum = 0.0;
                for (int j = 0; j < Taps; ++j) sum += h[p][j] * x[i - j];
                peak = std::max(peak, std::fabs(sum));
            }
        }
    }
    return peak > 0.0 ? 20.0 * std::log10(peak) : -120.0;
}

MixFigures measureMix(const std::vector<float>& left, const std::vector<float>& right) {
    MixFigures figures;
    figures.integratedLufs = integratedLoudness(left, right);
    figures.truePeakDb = truePeakDb(left, right);
    const size_t frames = std::min(left.size(), right.size());
    // The parts of the show, the Intro split at the drop: its tense opening is a section of its own.
    std::vector<timing::Section> spans;
    const double drop = timing::event("drop").beats.start;
    for (const timing::Section& section : timing::Sections) {
        // A drop exactly at a section's start does not split it, as the opening part would be
        // empty.
        if (section.beats.contains(drop) && drop > section.beats.start) {
            spans.push_back({"Tension", {section.beats.start, drop}});
            spans.push_back({section.name, {drop, section.beats.end}});
        } else {
            spans.push_back(section);
        }
    }
    for (const timing::Section& section : spans) {
        SectionFigures s;
        s.name = section.name;
        s.startBeat = section.beats.start;
        s.endBeat = section.beats.end;
        // Adjoining sections round the same beat to the same frame, so no frame is lost or counted
        // twice. Sections beyond the end of the mix become empty and keep silent figures.
        size_t first = std::min(frames, static_cast<size_t>(std::llround(section.beats.start * FramesPerBeat)));
        size_t last = std::min(frames, static_cast<size_t>(std::llround(section.beats.end * FramesPerBeat)));
        s.lufs = integratedLoudness(left, right, first, last);
        bandShares(left, right, first, last, s.below40, s.band2to8k);
        double mid = 0.0, side = 0.0;
        for (size_t i = first; i < last; ++i) {
            // The usual factor of one half is left out because it cancels in the ratio. Identical
            // channels give 0, and sound in one channel alone gives 1.
            double m = static_cast<double>(left[i]) + right[i], d = static_cast<double>(left[i]) - right[i];
            mid += m * m;
            side += d * d;
        }
        s.sideOverMid = mid > 0.0 ? std::sqrt(side / mid) : 0.0;
        figures.sections.push_back(s);
    }
    return figures;
}

std::string formatFigures(const MixFigures& figures) {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "integrated loudness %.1f LUFS, true peak %.1f dBTP\n", figures.integratedLufs,
                  figures.truePeakDb);
    out += line;
    out += "section        beats     LUFS   <40 Hz  2-8 kHz  side/mid\n";
    for (const SectionFigures& s : figures.sections) {
        // The name is a string_view, which need not end in a null character, so it is copied to a
        // string for %s. The shares become percentages here.
        std::snprintf(line, sizeof line, "%-12s %3.0f-%-3.0f  %6.1f  %5.1f %%  %5.2f %%   %5.2f\n",
                      std::string(s.name).c_str(), s.startBeat, s.endBeat, s.lufs, 100.0 * s.below40,
                      100.0 * s.band2to8k, s.sideOverMid);
        out += line;
    }
    return out;
}

}  // namespace selvara::sound
