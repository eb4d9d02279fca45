// The mix figures against signals whose figures are known: the loudness reference tone, a peak
// between samples, bands and width of plain sines.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/SoundFigures.h"
#include "timing/TimingSheet.h"

namespace selvara::sound {
namespace {

std::vector<float> sine(double hz, double amplitude, double seconds, double phase = 0.0) {
    std::vector<float> out(static_cast<size_t>(seconds * 44100.0));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 44100.0 + phase));
    return out;
}

// A 1 kHz sine at -23 dBFS in both channels reads -23 LUFS; silence reads the floor; a quiet
// half under the absolute gate does not pull the loud half down.
TEST(SoundFiguresTest, LoudnessOfTheReferenceTone) {
    double amplitude = std::pow(10.0, -23.0 / 20.0);
    std::vector<float> tone = sine(1000.0, amplitude, 10.0);
    EXPECT_NEAR(integratedLoudness(tone, tone), -23.0, 0.1);
    std::vector<float> silence(tone.size(), 0.0f);
    EXPECT_EQ(integratedLoudness(silence, silence), -70.0);
    std::vector<float> gated = tone;
    for (size_t i = 0; i < gated.size() / 2; ++i) gated[i] *= 1e-5f;
    EXPECT_NEAR(integratedLoudness(gated, gated), -23.0, 0.2);
}

// A sine at a quarter of the rate sampled 45° off its crests never shows its peak in a sample;
// the true peak finds it.
TEST(SoundFiguresTest, TruePeakFindsThePeakBetweenSamples) {
    std::vector<float> tone = sine(11025.0, 0.5, 1.0, M_PI / 4.0);
    float samplePeak = 0.0f;
    for (float s : tone) samplePeak = std::max(samplePeak, std::fabs(s));
    EXPECT_NEAR(20.0 * std::log10(samplePeak), -9.03, 0.05);
    EXPECT_NEAR(truePeakDb(tone, tone), 20.0 * std::log10(0.5), 0.3);
}

// Section figures of sines: a 30 Hz tone is all below 40 Hz, a 4 kHz tone all presence; one
// channel alone has side equal to mid, the same signal in both has no side.
TEST(SoundFiguresTest, BandsAndWidthOfPlainTones) {
    double seconds = timing::secondsAt(timing::EndBeat);
    std::vector<float> low = sine(30.0, 0.3, seconds), high = sine(4000.0, 0.3, seconds);
    std::vector<float> silence(low.size(), 0.0f);
    MixFigures lowFigures = measureMix(low, low);
    MixFigures highFigures = measureMix(high, silence);
    ASSERT_EQ(lowFigures.sections.size(), timing::Sections.size() + 1) << "the Intro splits at the drop";
    for (size_t i = 0; i < lowFigures.sections.size(); ++i) {
        EXPECT_GT(lowFigures.sections[i].below40, 0.99);
        EXPECT_LT(lowFigures.sections[i].band2to8k, 0.001);
        EXPECT_NEAR(lowFigures.sections[i].sideOverMid, 0.0, 1e-6);
        EXPECT_GT(highFigures.sections[i].band2to8k, 0.99);
        EXPECT_NEAR(highFigures.sections[i].sideOverMid, 1.0, 1e-6);
    }
}

}  // namespace
}  // namespace selvara::sound
