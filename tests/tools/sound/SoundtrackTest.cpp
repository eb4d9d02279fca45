// The baked soundtrack, decoded the way the show plays it: format, length, headroom, the section
// changes landing on the section beats, silence at the end, and a reproducible bake.
#include <mpg123.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "demo/SharedLists.h"
#include "sound/Arrangement.h"
#include "sound/Mp3Encoder.h"
#include "sound/SoundFigures.h"
#include "sound/Soundtrack.h"
#include "timing/TimingSheet.h"

namespace selvara::sound {
namespace {

namespace fs = std::filesystem;

constexpr double FramesPerBeat = 44100.0 * timing::SecondsPerBeat;

// The MP3 the build baked into data/ beside the executables.
fs::path bakedSoundtrackPath() {
    fs::path relative = SoundtrackFile;
    if (fs::exists(relative)) return relative;
    return fs::read_symlink("/proc/self/exe").parent_path() / relative;
}

struct Decoded {
    long rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

Decoded decode(const fs::path& path) {
    Decoded out;
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return out;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_format_none(handle);
    mpg123_format(handle, 44100, MPG123_STEREO | MPG123_MONO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(handle, path.c_str()) == MPG123_OK) {
        int encoding = 0;
        mpg123_getformat(handle, &out.rate, &out.channels, &encoding);
        std::vector<unsigned char> buffer(1 << 16);
        size_t done = 0;
        for (;;) {
            int status = mpg123_read(handle, buffer.data(), buffer.size(), &done);
            const float* values = reinterpret_cast<const float*>(buffer.data());
            out.samples.insert(out.samples.end(), values, values + done / sizeof(float));
            if (status != MPG123_OK) break;
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return out;
}

class SoundtrackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        path = new fs::path(bakedSoundtrackPath());
        decoded = new Decoded(decode(*path));
    }
    static void TearDownTestSuite() {
        delete decoded;
        delete path;
    }

    // Mean power of both channels over [fromBeat, toBeat).
    static double power(double fromBeat, double toBeat) {
        size_t first = static_cast<size_t>(std::max(0.0, fromBeat) * FramesPerBeat);
        size_t last = std::min(decoded->frames(), static_cast<size_t>(toBeat * FramesPerBeat));
        double sum = 0.0;
        for (size_t i = first * 2; i < last * 2; ++i) sum += static_cast<double>(decoded->samples[i]) * decoded->samples[i];
        return last > first ? sum / static_cast<double>((last - first) * 2) : 0.0;
    }

    static fs::path* path;
    static Decoded* decoded;
};

fs::path* SoundtrackTest::path = nullptr;
Decoded* SoundtrackTest::decoded = nullptr;

TEST_F(SoundtrackTest, DecodesAsStereo44100AsLongAsTheShow) {
    ASSERT_TRUE(fs::exists(*path)) << *path;
    EXPECT_EQ(decoded->rate, 44100);
    EXPECT_EQ(decoded->channels, 2);
    double seconds = static_cast<double>(decoded->frames()) / 44100.0;
    EXPECT_GE(seconds, timing::secondsAt(timing::EndBeat) - 0.001);
    EXPECT_LE(seconds, timing::secondsAt(timing::EndBeat) + 0.25);
}

TEST_F(SoundtrackTest, NoDecodedSampleReachesFullScale) {
    ASSERT_FALSE(decoded->samples.empty());
    float peak = 0.0f;
    for (float s : decoded->samples) peak = std::max(peak, std::fabs(s));
    EXPECT_LT(peak, 0.99f);
    EXPECT_GT(peak, 0.5f) << "the mix is far too quiet";
}

// Around each section start, the largest jump in loudness between the two beats before and the two
// beats after a point lies within one beat of the section's first beat.
TEST_F(SoundtrackTest, SectionLoudnessChangesLandOnTheSectionBeats) {
    ASSERT_FALSE(decoded->samples.empty());
    for (size_t s = 1; s < timing::Sections.size(); ++s) {
        double boundary = timing::Sections[s].beats.start;
        double bestBeat = 0.0, bestJump = 0.0;
        for (double t = boundary - 4; t <= boundary + 4; t += 0.25) {
            double jump = std::fabs(10.0 * std::log10((power(t, t + 2) + 1e-12) / (power(t - 2, t) + 1e-12)));
            if (jump > bestJump) {
                bestJump = jump;
                bestBeat = t;
            }
        }
        SCOPED_TRACE(std::string(timing::Sections[s].name));
        EXPECT_NEAR(bestBeat, boundary, 1.0);
        EXPECT_GT(bestJump, 1.5) << "no audible change at beat " << boundary;
    }
}

TEST_F(SoundtrackTest, EndsInSilence) {
    ASSERT_FALSE(decoded->samples.empty());
    double lastBeat = power(timing::EndBeat - 1, timing::EndBeat + 1);
    EXPECT_LT(10.0 * std::log10(lastBeat + 1e-12), -70.0);
    double middle = power(434, 498);
    EXPECT_GT(10.0 * std::log10(middle), -25.0);
}

// The mix as a listener's player decodes it: streaming loudness with headroom for the peaks
// between samples, the climax the loudest section, lows a small speaker can play, air in the
// presence band and a wide image wherever the beat runs.
TEST_F(SoundtrackTest, TheDecodedMixMeetsItsFigures) {
    ASSERT_EQ(decoded->channels, 2);
    std::vector<float> left(decoded->frames()), right(decoded->frames());
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = decoded->samples[2 * i];
        right[i] = decoded->samples[2 * i + 1];
    }
    MixFigures figures = measureMix(left, right);
    SCOPED_TRACE(formatFigures(figures));
    EXPECT_NEAR(figures.integratedLufs, -14.0, 1.0);
    EXPECT_LE(figures.truePeakDb, -1.0);
    const SectionFigures* climax = nullptr;
    for (const SectionFigures& s : figures.sections)
        if (s.startBeat == timing::event("fullest").beats.start) climax = &s;
    ASSERT_NE(climax, nullptr);
    for (const SectionFigures& s : figures.sections) {
        SCOPED_TRACE(std::string(s.name));
        if (&s != climax) EXPECT_GE(climax->lufs - s.lufs, 1.5);
        EXPECT_LE(s.below40, 0.25);
        bool beat = s.name != "Tension" && s.name != "AllIsBlack" && s.name != "Hexagons";
        if (beat) {
            EXPECT_GE(s.band2to8k, 0.01);
            EXPECT_GE(s.sideOverMid, 0.25);
        }
    }
}

// The bake is reproducible: rendering and encoding again gives the very bytes the build wrote.
TEST_F(SoundtrackTest, RenderingAgainGivesTheBakedBytes) {
    std::ifstream file(*path, std::ios::binary);
    ASSERT_TRUE(file) << *path;
    std::vector<unsigned char> baked((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    StereoSignal mix = renderSoundtrack();
    EXPECT_EQ(mix.left.size(), soundtrackFrames());
    std::vector<unsigned char> again = encodeMp3(mix.left, mix.right, SoundtrackKbps);
    ASSERT_EQ(again.size(), baked.size());
    EXPECT_TRUE(again == baked);
}

// The music plays the box block's pattern: one note per half-beat step from 288 to 320, higher for
// a higher box, so the pumping boxes and the melody agree.
TEST(SoundtrackScoreTest, BoxTrackPlaysTheBoxPattern) {
    std::vector<Track> tracks = arrangeSoundtrack();
    auto box = std::find_if(tracks.begin(), tracks.end(), [](const Track& t) { return t.name == "box"; });
    ASSERT_NE(box, tracks.end());
    std::vector<float> pitchOfBox(7, -1.0f);
    int steps = 0;
    for (double beat = timing::BoxPatternSpan.start; beat < timing::BoxPatternSpan.end; beat += timing::BoxPatternStep) {
        int value = timing::boxPatternValueAt(beat);
        // The loudest note on the step is the pattern's; the quieter ones are the rings' echoes.
        const Note* main = nullptr;
        for (const Note& note : box->notes)
            if (std::fabs(note.beat - beat) < 1e-6 && (!main || note.velocity > main->velocity)) main = &note;
        ASSERT_NE(main, nullptr) << "no note at beat " << beat;
        if (pitchOfBox[value] < 0.0f) pitchOfBox[value] = main->pitch;
        EXPECT_EQ(main->pitch, pitchOfBox[value]) << "beat " << beat;
        ++steps;
    }
    EXPECT_EQ(steps, 64);
    for (int v = 1; v < 7; ++v) EXPECT_GT(pitchOfBox[v], pitchOfBox[v - 1]);
}

// The score develops: no drum bar plays more than four times in a row anywhere, and the finale
// sings the theme's opening at half the speed the Intro does.
TEST(SoundtrackScoreTest, DrumBarsVaryAndTheFinaleThemeIsAtHalfSpeed) {
    std::vector<Track> tracks = arrangeSoundtrack();
    for (const timing::Section& section : timing::Sections) {
        SCOPED_TRACE(std::string(section.name));
        EXPECT_LE(longestDrumBarRun(tracks, section.beats.start, section.beats.end), 4);
    }
    auto lead = std::find_if(tracks.begin(), tracks.end(), [](const Track& t) { return t.name == "lead"; });
    ASSERT_NE(lead, tracks.end());
    auto firstNotesFrom = [&](double beat) {
        std::vector<const Note*> notes;
        for (const Note& note : lead->notes)
            if (note.beat >= beat - 1e-9 && notes.size() < 4) notes.push_back(&note);
        return notes;
    };
    std::vector<const Note*> intro = firstNotesFrom(96), finale = firstNotesFrom(timing::Sections.back().beats.start);
    ASSERT_EQ(intro.size(), 4u);
    ASSERT_EQ(finale.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(finale[i]->pitch, intro[i]->pitch);
        EXPECT_NEAR(finale[i]->beat - finale[0]->beat, 2.0 * (intro[i]->beat - intro[0]->beat), 1e-9);
    }
}

// The bass never sits a semitone under a note the pads hold (a minor ninth against the chord): its
// passing sevenths are the ones the key gives each chord (an A over B flat, not the A flat a fixed
// minor seventh would play). A major seventh above the bass is a colour of the chord, not a rub.
TEST(SoundtrackScoreTest, TheBassNeverRubsAgainstThePads) {
    std::vector<Track> tracks = arrangeSoundtrack();
    auto find = [&](std::string_view name) {
        return std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.name == name; });
    };
    auto bass = find("bass"), pad = find("pad");
    ASSERT_NE(bass, tracks.end());
    ASSERT_NE(pad, tracks.end());
    int checked = 0;
    for (const Note& note : bass->notes) {
        bool held = false;
        for (const Note& chord : pad->notes) {
            if (chord.beat > note.beat + 1e-9 || note.beat >= chord.beat + chord.length - 1e-9) continue;
            held = true;
            int distance = ((static_cast<int>(chord.pitch) - static_cast<int>(note.pitch)) % 12 + 12) % 12;
            EXPECT_NE(distance, 1)
                << "bass " << note.pitch << " against pad " << chord.pitch << " at beat " << note.beat;
        }
        checked += held;
    }
    EXPECT_GT(checked, 500);
}

TEST(Mp3EncoderTest, SameSamplesGiveSameBytes) {
    std::vector<float> left(44100), right(44100);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
        right[i] = 0.3f * std::sin(static_cast<float>(i) * 0.031f);
    }
    std::vector<unsigned char> first = encodeMp3(left, right, 192), second = encodeMp3(left, right, 192);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(encodeMp3(left, std::vector<float>(10), 192).empty()) << "channels of different length";
}

}  // namespace
}  // namespace selvara::sound
