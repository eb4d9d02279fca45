// The whole show as the capture renders it: every registered part draws a picture at beats sampled
// across its range, the same beats always give the same files, and a video carries the frames and
// the soundtrack of the same stretch. The show loads once in this process at a small size; the
// executable is run for what only the command shows (files, exit codes, the video).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "FrameSchedule.h"
#include "OffscreenShow.h"
#include "PngFrameWriter.h"
#include "UnownedBeats.h"
#include "demo/Timeline.h"
#include "support/ChildProcess.h"
#include "support/ExecutableDirectory.h"
#include "support/GlCallRecorder.h"

namespace selvara {
namespace {

namespace fs = std::filesystem;

// Two groups of tests check rendered output in different ways. The WholeShow tests share one
// OffscreenShow, opened at suite set-up; they render into it, copy the pixels out with readFrame
// and reduce them to a few numbers with look. Because that object outlives each test, a test that
// changes its settings has to put them back. The CaptureCommand tests go through run, which starts
// a child process and hands back its exit code and both output streams. The video test also needs
// ffprobe and ffmpeg, whose output is turned into key-value maps and raw samples for comparison.
constexpr int32_t Width = 160;
constexpr int32_t Height = 100;

using test::executableDirectory;

using test::readFile;
using Outcome = test::ProgramOutcome;

fs::path scratchFolder(const std::string& name) { return test::scratchFolder("selvara-capture-test", name); }

// Runs program with args (no shell); environment changes are NAME=VALUE entries replacing NAME.
Outcome run(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& environmentChanges = {}) {
    const fs::path folder = scratchFolder("run-" + std::to_string(std::rand()));
    return test::finishProgram(
        test::startProgram(program, args, folder / "stdout", folder / "stderr", environmentChanges));
}

std::string captureExecutable() { return executableDirectory() + "selvara-capture"; }

// How much of a frame is lit, and how much its brightness varies.
struct FrameLook {
    double litFraction = 0.0;
    double brightnessSpread = 0.0;
};

// Spread is the standard deviation of brightness, taken in one pass as the mean of the squares
// minus the square of the mean. With half the pixels at 0 and half at 10, the mean is 5, the mean
// square 50 and the spread sqrt(50 - 25) = 5. The buffer must hold at least one pixel, three bytes
// each, since both results divide by the pixel count.
FrameLook look(const std::vector<uint8_t>& rgb) {
    const size_t pixels = rgb.size() / 3;
    double sum = 0.0, sumSquares = 0.0;
    size_t lit = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = rgb.data() + i * 3;
        const double brightness = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        sum += brightness;
        sumSquares += brightness * brightness;
        // The strongest channel decides, not the weighted brightness: a pure blue of 30 counts as
        // lit although its brightness is only 3.42.
        lit += std::max({p[0], p[1], p[2]}) > 24;
    }
    const double mean = sum / pixels;
    // Rounding can push the variance of an even frame just below zero, and the clamp keeps sqrt
    // from returning NaN.
    return {static_cast<double>(lit) / pixels, std::sqrt(std::max(0.0, sumSquares / pixels - mean * mean))};
}

class WholeShow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The show reads "data/..." from the executable's directory.
        ASSERT_EQ(chdir(executableDirectory().c_str()), 0);
        show = new OffscreenShow(Width, Height);
        // The reason is kept instead of being asserted here, so that SetUp can report it for each
        // test of the suite.
        if (!show->open()) openError = show->error();
    }
    static void TearDownTestSuite() {
        delete show;
        show = nullptr;
    }
    // An empty openError stands for a show that opened. A fatal failure in SetUp makes GoogleTest
    // skip the test body, so no test renders with a show that failed to open.
    void SetUp() override { ASSERT_EQ(openError, "") << "the show did not open"; }

    // Static because GoogleTest builds a new fixture object for each test, while the show is to be
    // opened only once.
    static OffscreenShow* show;
    static std::string openError;
};

OffscreenShow* WholeShow::show = nullptr;
std::string WholeShow::openError;

TEST_F(WholeShow, EveryRegisteredPartDrawsAPictureAcrossItsRange) {
    // Frames land in the build folder, to be looked at.
    const fs::path review = fs::current_path() / "test-output" / "capture";
    fs::create_directories(review);
    PngFrameWriter writer(review.string());
    ASSERT_TRUE(writer.open());

    std::vector<uint8_t> frame;
    int partsSeen = 0;
    for (const PartEntry& entry : registeredParts()) {
        ++partsSeen;
        // Samples stay away from both ends of the range, where a picture may still be fading: a
        // part from beat 100 to 200 is sampled at 125, 150 and 175.
        for (double share : {0.25, 0.5, 0.75}) {
            const float beat = entry.startBeat + static_cast<float>(share) * (entry.endBeat - entry.startBeat);
            // A few frames lead up to the sampled one, as in a capture of the range.
            bool running = true;
            // At 140 beats per minute and 30 frames per second a frame lasts 140 / 60 / 30 = 0.078
            // beats, so the lead-in starts about 0.233 beats early. The last pass has lead 0 and
            // draws the sampled beat itself; running keeps the result of that pass alone.
            for (int lead = 3; lead >= 0; --lead)
                running = show->render(beat - static_cast<float>(lead) * 140.0f / 60.0f / 30.0f, 1.0f / 30.0f);
            show->readFrame(frame);
            EXPECT_TRUE(running) << entry.name << " at beat " << beat;
            char name[96];
            // Zero padding to seven characters makes the files of a part sort by beat: 40.5
            // becomes 040.500.
            std::snprintf(name, sizeof name, "%s-%07.3f.png", entry.name.c_str(), beat);
            EXPECT_TRUE(writer.write(name, frame, Width, Height));
            const FrameLook seen = look(frame);
            // One percent of 160 x 100 pixels is 160 lit pixels.
            EXPECT_GE(seen.litFraction, 0.01) << entry.name << " is black at beat " << beat;
            // A frame filled with one bright colour passes the lit check but has a spread of about
            // 0, so it is caught here.
            EXPECT_GE(seen.brightnessSpread, 3.0) << entry.name << " is flat at beat " << beat;
        }
    }
    RecordProperty("registeredParts", partsSeen);
    std::printf("%d registered part(s) checked; frames in %s\n", partsSeen, review.c_str());
}

// The device's state cache must only save calls, never change a picture: the same frames drawn with
// it switched off give the same pixels with more calls.
TEST_F(WholeShow, FramesDrawnWithoutTheStateCacheAreTheSameWithMoreCalls) {
    struct Drawn {
        std::vector<uint8_t> frame;
        int32_t calls = 0;
        int32_t binds = 0;
    };
    // Draws one beat in the given cache mode and returns its pixels and call counts. The mode is
    // set before the lead-in frames, so the counted frame starts from state that the same mode
    // left behind.
    auto draw = [&](float beat, bool caching) {
        show->device().setCachingEnabled(caching);
        // Lead-in frames first, so that anything a part carries from frame to frame starts alike.
        for (int lead = 3; lead >= 1; --lead)
            show->render(beat - static_cast<float>(lead) * 140.0f / 60.0f / 30.0f, 1.0f / 30.0f);
        Drawn drawn;
        {
            // The recording spans only the sampled frame: the lead-in is drawn before it and
            // readFrame runs after it, so neither adds to the counts. The totals are read while it
            // is still in scope.
            test::GlRecording recording;
            show->render(beat, 1.0f / 30.0f);
            drawn.calls = test::GlCallRecorder::total();
            drawn.binds = test::GlCallRecorder::count("glUseProgram") + test::GlCallRecorder::count("glBindVertexArray");
        }
        show->readFrame(drawn.frame);
        // The show is shared, so later tests would otherwise run with whatever mode was drawn
        // last.
        show->device().setCachingEnabled(true);
        return drawn;
    };
    for (const PartEntry& entry : registeredParts()) {
        const float beat = entry.startBeat + 0.5f * (entry.endBeat - entry.startBeat);
        SCOPED_TRACE(entry.name + " at beat " + std::to_string(beat));
        const Drawn cached = draw(beat, true);
        const Drawn uncached = draw(beat, false);
        // Pixels must match byte for byte, with no tolerance. The two comparisons below are
        // strict, so a cache that saves nothing in some part fails too.
        EXPECT_TRUE(cached.frame == uncached.frame) << "the state cache changed the picture";
        EXPECT_LT(cached.calls, uncached.calls);
        EXPECT_LT(cached.binds, uncached.binds);
        std::printf("%s: %d calls (%d program and vertex-array binds) with the cache, %d (%d) without\n",
                    entry.name.c_str(), cached.calls, cached.binds, uncached.calls, uncached.binds);
    }
}

TEST_F(WholeShow, ABeatNoPartOwnsEndsTheShowOnABlackFrame) {
    std::vector<uint8_t> frame;
    // Drawing a real part first leaves a picture behind, so the black frame below has to come from
    // the unowned beat and not from a target nobody has drawn to.
    if (!registeredParts().empty()) show->render(registeredParts().front().startBeat + 1.0f, 1.0f / 30.0f);
    EXPECT_FALSE(show->render(Selvara::LastBeat, 1.0f / 30.0f));
    show->readFrame(frame);
    // Fatal, because look needs pixels to divide by; the expected size is 160 * 100 * 3 = 48000
    // bytes.
    ASSERT_EQ(frame.size(), static_cast<size_t>(Width) * Height * 3);
    // Zero means that no channel of any pixel exceeds 24, so a trace of near-black would still
    // pass.
    EXPECT_EQ(look(frame).litFraction, 0.0);
}

TEST_F(WholeShow, TheCaptureNamesTheBeatsNoPartOwnsOnceBeforeItsFrames) {
    // Both ends of the show and one beat inside each part between them.
    CaptureOptions sample;
    // These beats must stay the same as those on the command line below, since the expected
    // warning is worked out from them in this process.
    sample.beats = {40, 170, 300, 400, 470, 530, 590.25};
    std::vector<BeatSpan> owned;
    // The spans come from the parts registered now, so the expectation follows the registry: an
    // empty text means that no warning is due.
    for (const PartEntry& entry : registeredParts()) owned.push_back({entry.startBeat, entry.endBeat});
    const std::string expected = unownedBeatsWarning(unownedSpans(owned, Selvara::LastBeat), FrameSchedule(sample));

    const fs::path folder = scratchFolder("unowned");
    const Outcome outcome =
        run(captureExecutable(), {"--beats", "40,170,300,400,470,530,590.25", "--size", "160x100", "--out", folder.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    size_t warnings = 0;
    for (size_t at = outcome.err.find("no part owns"); at != std::string::npos; at = outcome.err.find("no part owns", at + 1))
        ++warnings;
    if (expected.empty()) {
        EXPECT_EQ(warnings, 0u) << outcome.err;
    } else {
        EXPECT_EQ(warnings, 1u) << outcome.err;
        EXPECT_NE(outcome.err.find("selvara-capture: " + expected + "\n"), std::string::npos) << outcome.err;
    }
}

// One beat inside each part of the show's table, whichever parts are registered yet.
const std::vector<std::string> SampleBeats = {"--beats", "40,170,300,400,470,530,590.25"};

TEST(CaptureCommand, TheSameBeatsGiveTheSameFiles) {
    const fs::path first = scratchFolder("first"), second = scratchFolder("second");
    for (const fs::path& folder : {first, second}) {
        std::vector<std::string> args = SampleBeats;
        args.insert(args.end(), {"--size", "160x100", "--out", folder.string()});
        const Outcome outcome = run(captureExecutable(), args);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        // Seven is the number of beats in SampleBeats; this text and the file count below change
        // with that list.
        EXPECT_NE(outcome.err.find("7/7 frames"), std::string::npos) << outcome.err;
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(first)) {
        ++files;
        const fs::path twin = second / entry.path().filename();
        ASSERT_TRUE(fs::exists(twin)) << twin;
        EXPECT_TRUE(readFile(entry.path()) == readFile(twin)) << entry.path().filename() << " differs";
    }
    // The loop above passes trivially on an empty folder, so the count is what proves that files
    // were compared.
    EXPECT_EQ(files, 7);
    EXPECT_TRUE(fs::exists(first / "beat-040.000.png"));
    EXPECT_TRUE(fs::exists(first / "beat-590.250.png"));
}

// Returns the fields of the one stream with the given codec type. With no match, or more than one,
// the map is empty, so the caller's lookups yield empty strings and its comparisons fail instead
// of reading an arbitrary stream.
std::map<std::string, std::string> probeStream(const std::string& probeOutput, const std::string& codecType) {
    // One "key=value" per line, streams separated by [STREAM] blocks.
    std::map<std::string, std::string> stream, current;
    std::istringstream lines(probeOutput);
    std::string line;
    int matches = 0;
    while (std::getline(lines, line)) {
        if (line == "[STREAM]") current.clear();
        else if (line == "[/STREAM]") {
            if (current["codec_type"] == codecType) {
                stream = current;
                ++matches;
            }
        } else if (size_t eq = line.find('='); eq != std::string::npos)
            current[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (matches != 1) return {};
    return stream;
}

TEST(CaptureCommand, AVideoHoldsTheFramesAndTheSoundtrackOfTheSameBeats) {
    if (run("ffprobe", {"-version"}).exitCode != 0) GTEST_SKIP() << "no ffprobe";
    const fs::path video = scratchFolder("video") / "stretch.mp4";
    const Outcome outcome = run(captureExecutable(), {"--from", "568", "--to", "572", "--fps", "12", "--size", "160x100",
                                                      "--out", video.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("wrote " + video.string()), std::string::npos) << outcome.err;

    const Outcome probe = run("ffprobe", {"-v", "error", "-show_streams", video.string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    int videoStreams = 0, audioStreams = 0;
    // Both searched texts are 16 characters long, so one length serves both comparisons. Stepping
    // on by one after each hit keeps find from returning the same place again.
    for (size_t at = 0; (at = probe.out.find("codec_type=", at)) != std::string::npos; ++at) {
        videoStreams += probe.out.compare(at, 16, "codec_type=video") == 0;
        audioStreams += probe.out.compare(at, 16, "codec_type=audio") == 0;
    }
    EXPECT_EQ(videoStreams, 1);
    EXPECT_EQ(audioStreams, 1);
    auto picture = probeStream(probe.out, "video");
    auto sound = probeStream(probe.out, "audio");
    EXPECT_EQ(picture["width"], "160");
    EXPECT_EQ(picture["height"], "100");
    EXPECT_EQ(picture["r_frame_rate"], "12/1");
    // Four beats at 12 frames per second: 21 frames, 1.75 s.
    EXPECT_EQ(picture["nb_frames"], "21");
    // Four beats last 4 * 60 / 140 = 1.714 s, or 20.57 frames, which the video rounds up to 21.
    // One frame, about 0.083 s, is therefore the tolerance for both durations.
    const double frame = 1.0 / 12.0;
    const double pictureSeconds = std::atof(picture["duration"].c_str());
    const double soundSeconds = std::atof(sound["duration"].c_str());
    EXPECT_NEAR(pictureSeconds, 1.75, frame);
    EXPECT_NEAR(soundSeconds, pictureSeconds, frame);

    // The sound is the soundtrack from beat 568 on: both decoded alike, they match sample for sample
    // (up to the video's lossy coding), and a shift by one millisecond already matches far worse.
    const fs::path folder = video.parent_path();
    const std::string soundtrack = executableDirectory() + "data/Selvara-Skaldmere.mp3";
    // Mono at 8000 samples per second in signed 16-bit form: 1.75 s gives about 14000 samples, and
    // one millisecond is 8 of them.
    const std::vector<std::string> toPcm = {"-ac", "1", "-ar", "8000", "-f", "s16le", "-y"};
    std::vector<std::string> fromVideo = {"-v", "error", "-i", video.string(), "-vn"};
    fromVideo.insert(fromVideo.end(), toPcm.begin(), toPcm.end());
    fromVideo.push_back((folder / "video.pcm").string());
    char start[32];
    // Beat 568 at 140 beats per minute falls at 243.428571 s.
    std::snprintf(start, sizeof start, "%.6f", 568.0 * 60.0 / 140.0);
    std::vector<std::string> fromSoundtrack = {"-v", "error", "-ss", start, "-t", "1.75", "-i", soundtrack};
    fromSoundtrack.insert(fromSoundtrack.end(), toPcm.begin(), toPcm.end());
    fromSoundtrack.push_back((folder / "soundtrack.pcm").string());
    ASSERT_EQ(run("ffmpeg", fromVideo).exitCode, 0);
    ASSERT_EQ(run("ffmpeg", fromSoundtrack).exitCode, 0);
    auto samples = [](const fs::path& path) {
        const std::string bytes = readFile(path);
        std::vector<int16_t> values(bytes.size() / 2);
        // Copying the bytes avoids reading a char buffer through an int16_t pointer. The samples
        // are little-endian, as the s16le format asks, so this expects a host of the same byte
        // order.
        std::memcpy(values.data(), bytes.data(), values.size() * 2);
        return values;
    };
    const std::vector<int16_t> heard = samples(folder / "video.pcm"), expected = samples(folder / "soundtrack.pcm");
    ASSERT_GT(heard.size(), 8000u);
    // Normalised correlation: 1 for the same waveform at any volume, near 0 for unrelated sound.
    // The added 1.0 keeps two silent inputs from dividing by zero.
    auto correlation = [&](size_t shift) {
        // The 16 samples held back leave room for reading expected at i + shift, so shift may be
        // at most 16.
        const size_t n = std::min(heard.size(), expected.size()) - 16;
        double both = 0.0, first = 0.0, second = 0.0;
        for (size_t i = 0; i < n; ++i) {
            both += double(heard[i]) * expected[i + shift];
            first += double(heard[i]) * heard[i];
            second += double(expected[i + shift]) * expected[i + shift];
        }
        return both / std::sqrt(first * second + 1.0);
    };
    EXPECT_GT(correlation(0), 0.95);
    // A shift of 8 samples is the one millisecond; requiring a clear drop shows that the match
    // depends on timing and not just on similar sound.
    EXPECT_LT(correlation(8), correlation(0) - 0.05);
}

// Exit code 2 stands for arguments that cannot be parsed, and 1 for a well-formed request that
// fails while being carried out.
TEST(CaptureCommand, RefusesWhatItCannotDoWithAReasonAndAFailingExitCode) {
    const Outcome help = run(captureExecutable(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--beats B1,B2,..."), std::string::npos);

    const Outcome badOption = run(captureExecutable(), {"--from", "8", "--to", "nine", "--out", "x"});
    EXPECT_EQ(badOption.exitCode, 2);
    EXPECT_NE(badOption.err.find("--to needs a beat, not 'nine'"), std::string::npos) << badOption.err;

    const fs::path video = scratchFolder("no-ffmpeg") / "x.mp4";
    const Outcome noFfmpeg = run(captureExecutable(), {"--from", "8", "--to", "9", "--out", video.string()},
                                 {"PATH=/nonexistent"});
    EXPECT_EQ(noFfmpeg.exitCode, 1);
    EXPECT_NE(noFfmpeg.err.find("ffmpeg command was not found"), std::string::npos) << noFfmpeg.err;
    EXPECT_FALSE(fs::exists(video));

    // The same executable with no data folder beside it.
    const fs::path lonely = scratchFolder("lonely") / "selvara-capture";
    // copy_file throws if the target exists, so this relies on scratchFolder giving a folder
    // without an earlier copy.
    fs::copy_file(captureExecutable(), lonely);
    const Outcome noData = run(lonely.string(), {"--beats", "8", "--out", (lonely.parent_path() / "frames").string()});
    EXPECT_EQ(noData.exitCode, 1);
    // The message has to name the copy's own folder, which ties the data lookup to the
    // executable's place and not to the working directory.
    EXPECT_NE(noData.err.find("no data folder at " + lonely.parent_path().string() + "/data"), std::string::npos)
        << noData.err;
}

}  // namespace
}  // namespace selvara
