/*
 * Draws a stereo mix as one fixed-size PNG with three stacked strips that share a time axis. The
 * mix is folded to mono and cut into 1600 columns of equal frame count; the column size links the
 * envelope, the filter bank, the loudness curve and the beat marks. Marks are painted last so they
 * lie over the strips, and the finished pixel buffer then goes to libpng.
 */
#include "sound/SoundOverview.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "sound/Dsp.h"
#include "timing/TimingSheet.h"

namespace selvara::sound {

namespace {

constexpr int Width = 1600;
constexpr int WaveHeight = 160;
constexpr int Bands = 72;
constexpr int BandHeight = 4;
constexpr int LoudnessHeight = 100;
// 160 + 72 * 4 + 100 = 548 rows.
constexpr int Height = WaveHeight + Bands * BandHeight + LoudnessHeight;

struct Image {
    std::vector<unsigned char> rgb = std::vector<unsigned char>(static_cast<size_t>(Width) * Height * 3, 0);
    // Pixels outside the image are ignored, so callers may pass marks that fall beyond an edge.
    // Colours are clamped first because converting an out-of-range float to a byte is undefined.
    void set(int x, int y, float r, float g, float b) {
        if (x < 0 || x >= Width || y < 0 || y >= Height) return;
        unsigned char* p = &rgb[(static_cast<size_t>(y) * Width + x) * 3];
        p[0] = static_cast<unsigned char>(std::clamp(r, 0.0f, 1.0f) * 255.0f);
        p[1] = static_cast<unsigned char>(std::clamp(g, 0.0f, 1.0f) * 255.0f);
        p[2] = static_cast<unsigned char>(std::clamp(b, 0.0f, 1.0f) * 255.0f);
    }
};

// A dark-blue to gold colour scale for levels in [0, 1].
void heat(float v, float& r, float& g, float& b) {
    // Level 0 gives a faint blue of 0.1, blue peaks near 0.3, green sets in at 0.25, and level 1
    // ends at red 1, blue 0.35.
    v = std::clamp(v, 0.0f, 1.0f);
    r = std::min(1.0f, v * 1.8f);
    g = std::max(0.0f, v * 1.4f - 0.35f);
    b = 0.25f * v + 0.35f * std::max(0.0f, 0.6f - std::fabs(v - 0.3f) * 2.0f) + 0.1f;
    b = std::min(b, 1.0f);
}

// Mean power per column of one band-pass filter over the mono mix.
std::vector<float> bandPower(const std::vector<float>& mono, float hz, size_t framesPerColumn) {
    // The filter is local and runs through the samples in order, so its history carries across
    // column borders and parallel calls share no state.
    Svf filter;
    filter.set(hz, 0.85f);
    std::vector<float> power(Width, 0.0f);
    for (size_t i = 0; i < mono.size(); ++i) {
        filter.process(mono[i]);
        size_t column = std::min(i / framesPerColumn, static_cast<size_t>(Width - 1));
        float band = filter.band * filter.k;  // unit gain at the centre frequency
        power[column] += band * band;
    }
    for (float& p : power) p /= static_cast<float>(framesPerColumn);
    return power;
}

}  // namespace

bool writeSoundOverview(const StereoSignal& mix, const std::string& pngPath) {
    const size_t frames = mix.left.size();
    if (frames < static_cast<size_t>(Width)) return false;
    // Rounded up so that 1600 columns cover all frames: 11604600 frames give 7253 per column, with
    // 7053 in the last.
    const size_t framesPerColumn = (frames + Width - 1) / Width;
    std::vector<float> mono(frames);
    for (size_t i = 0; i < frames; ++i) mono[i] = 0.5f * (mix.left[i] + mix.right[i]);
    Image image;

    // Waveform envelope and loudness.
    std::vector<float> loudness(Width, -90.0f);
    for (int x = 0; x < Width; ++x) {
        size_t begin = x * framesPerColumn, end = std::min(frames, begin + framesPerColumn);
        // Starting both extremes at zero keeps the centre line inside the drawn span, even in
        // silence.
        float low = 0.0f, high = 0.0f;
        double energy = 0.0;
        for (size_t i = begin; i < end; ++i) {
            low = std::min(low, mono[i]);
            high = std::max(high, mono[i]);
            energy += static_cast<double>(mono[i]) * mono[i];
        }
        // The 1e-9 floor equals the -90 dB the vector starts with. Rounding up can leave trailing
        // columns without frames; the test keeps them from dividing by zero.
        if (end > begin) loudness[x] = 10.0f * std::log10(static_cast<float>(energy / (end - begin)) + 1e-9f);
        int top = static_cast<int>((0.5f - high * 0.5f) * (WaveHeight - 1));
        int bottom = static_cast<int>((0.5f - low * 0.5f) * (WaveHeight - 1));
        for (int y = top; y <= bottom; ++y) image.set(x, y, 0.55f, 0.7f, 0.85f);
    }

    // Spectrogram, low bands at the bottom, the bands split between two threads.
    std::vector<std::vector<float>> bands(Bands);
    // One thread takes the even bands, the other the odd ones. The outer vector already has its
    // full size, so they write separate elements without a lock.
    auto computeBands = [&](int parity) {
        for (int band = parity; band < Bands; band += 2) {
            // Logarithmic spacing from 35 Hz to 16 kHz; each band lies about 9 % above the one
            // below.
            float hz = 35.0f * std::pow(16000.0f / 35.0f, static_cast<float>(band) / (Bands - 1));
            bands[band] = bandPower(mono, hz, framesPerColumn);
        }
    };
    std::thread worker(computeBands, 1);
    computeBands(0);
    // The drawing below reads all bands, so the worker must have finished.
    worker.join();
    for (int band = 0; band < Bands; ++band)
        for (int x = 0; x < Width; ++x) {
            float db = 10.0f * std::log10(bands[band][x] + 1e-12f);
            float r, g, b;
            // Maps -72 dB to 0 and -12 dB to 1, so -42 dB lands in the middle of the scale.
            heat((db + 72.0f) / 60.0f, r, g, b);
            int y0 = WaveHeight + (Bands - 1 - band) * BandHeight;
            for (int y = y0; y < y0 + BandHeight; ++y) image.set(x, y, r, g, b);
        }

    // Loudness curve, -45 dB at the bottom to -5 dB at the top of its strip.
    for (int x = 0; x < Width; ++x) {
        float v = std::clamp((loudness[x] + 45.0f) / 40.0f, 0.0f, 1.0f);
        // At -25 dB v is 0.5, so the bar starts at row 547 - 49 = 498.
        int top = Height - 1 - static_cast<int>(v * (LoudnessHeight - 1));
        for (int y = top; y < Height; ++y) image.set(x, y, 0.3f, 0.8f * v + 0.2f, 0.4f);
    }

    // Uses the rounded-up column size, so marks line up with the strips: beat 307 falls in column
    // 799.
    auto columnOf = [&](double beat) {
        return static_cast<int>(beat * timing::SecondsPerBeat * SampleRate / framesPerColumn);
    };
    for (const timing::Event& event : timing::Events) {
        for (double beat : {event.beats.start, event.beats.end})
            for (int y = 0; y < Height; y += 3) image.set(columnOf(beat), y, 1.0f, 0.7f, 0.2f);
    }
    // Drawn after the events, so a section line covers an amber mark in the same column.
    for (const timing::Section& section : timing::Sections)
        for (int y = 0; y < Height; ++y) image.set(columnOf(section.beats.start), y, 1.0f, 1.0f, 1.0f);
    // One column is taken off because the end beat can map to 1600, just outside the image.
    for (int y = 0; y < Height; ++y) image.set(columnOf(timing::EndBeat) - 1, y, 1.0f, 1.0f, 1.0f);

    // Zeroed first, as libpng's simplified interface requires of the fields not set here.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = Width;
    png.height = Height;
    png.format = PNG_FORMAT_RGB;
    // The row stride of 0 tells libpng that rows are tightly packed, which matches Image's three
    // bytes per pixel.
    if (!png_image_write_to_file(&png, pngPath.c_str(), 0, image.rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "selvara-bake: cannot write %s\n", pngPath.c_str());
        return false;
    }
    return true;
}

}  // namespace selvara::sound
