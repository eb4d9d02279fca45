/*
 * Checks the capture tool's path from command line to encoder without rendering a frame or running
 * ffmpeg. Argument lists go through the option parser, which yields either options or a one-line
 * reason; those options then drive the frame schedule, which turns frame numbers into beats, times
 * and file names. The progress line and the ffmpeg argument list are checked as plain text built
 * from given numbers. Tempo is 140 beats a minute in the schedule's arithmetic, and the end of a
 * range or of the show is itself not a frame.
 */
#include "CaptureOptions.h"

#include <gtest/gtest.h>

#include "FrameSchedule.h"
#include "ProgressBar.h"
#include "VideoEncoder.h"

namespace selvara {
namespace {

// The show's length as handed to the parser. Several expected values below follow from it, among
// them the rejected beat 614 and the 77 frames of a full sheet.
constexpr double LastBeat = 614.0;

// Supplies the show's length, so that the tests need to spell out only the arguments.
CaptureOptionsResult parse(std::vector<std::string> args) { return parseCaptureOptions(args, LastBeat); }

TEST(CaptureOptions, ReadsARangeWithEveryOption) {
    // The upper-case file ending is deliberate: it must still be recognised as a video.
    const CaptureOptionsResult result =
        parse({"--from", "8", "--to", "16.5", "--fps", "25", "--size", "320x200", "--out", "show.MP4"});
    ASSERT_EQ(result.error, "");
    const CaptureOptions& o = result.options;
    EXPECT_TRUE(o.isRange());
    EXPECT_EQ(o.fromBeat, 8.0);
    EXPECT_EQ(o.toBeat, 16.5);
    EXPECT_EQ(o.fps, 25);
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 200);
    EXPECT_TRUE(o.writesVideo());
}

TEST(CaptureOptions, ReadsBeatsWithDefaults) {
    const CaptureOptionsResult result = parse({"--beats", "8,0,613.5", "--out", "frames"});
    ASSERT_EQ(result.error, "");
    const CaptureOptions& o = result.options;
    EXPECT_FALSE(o.isRange());
    // The beats stay in the order given, unsorted, because that is the order in which they are
    // rendered.
    EXPECT_EQ(o.beats, (std::vector<double>{8.0, 0.0, 613.5}));
    EXPECT_EQ(o.fps, CaptureOptions::DefaultFps);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 400);
    EXPECT_FALSE(o.writesVideo());
}

// Help and version must be reported even when the rest of the line is unusable, whether the bad
// option comes later or no output is named at all.
TEST(CaptureOptions, HelpWinsOverEverythingElse) {
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"--fps", "30", "--help", "--bogus"}).options.help);
    EXPECT_TRUE(parse({"--fps", "30", "--version", "--bogus"}).options.version);
}

TEST(CaptureOptions, RejectsBadCommandLinesWithAReason) {
    // Each reason is only a piece of the expected message. Many cases sit right at a limit: 241
    // frames a second, beat 614, a range of no length, or a number such as 8x that is valid only
    // up to its last character.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{}, "nothing to render"},
        {{"--out", "x"}, "nothing to render"},
        {{"--from", "8", "--out", "x"}, "go together"},
        {{"--from", "8", "--to", "9"}, "missing --out"},
        {{"--from", "8", "--to", "9", "--beats", "3", "--out", "x"}, "not both"},
        {{"--frm", "8"}, "unknown option '--frm'"},
        {{"--from"}, "--from needs a value"},
        {{"--from", "eight", "--to", "9", "--out", "x"}, "--from needs a beat"},
        {{"--from", "8x", "--to", "9", "--out", "x"}, "--from needs a beat"},
        {{"--from", "nan", "--to", "9", "--out", "x"}, "--from needs a beat"},
        {{"--from", "9", "--to", "8", "--out", "x"}, "--from must come before --to"},
        {{"--from", "8", "--to", "8", "--out", "x"}, "--from must come before --to"},
        {{"--from", "-1", "--to", "8", "--out", "x"}, "outside the show"},
        {{"--from", "600", "--to", "615", "--out", "x"}, "outside the show"},
        {{"--beats", "8,,9", "--out", "x"}, "separated by commas"},
        {{"--beats", "8,", "--out", "x"}, "separated by commas"},
        {{"--beats", "614", "--out", "x"}, "beat 614 is outside"},
        {{"--beats", "8", "--out", "x.mp4"}, "a video needs a beat range"},
        {{"--beats", "8", "--fps", "0", "--out", "x"}, "--fps needs a whole number"},
        {{"--beats", "8", "--fps", "29.97", "--out", "x"}, "--fps needs a whole number"},
        {{"--beats", "8", "--fps", "241", "--out", "x"}, "--fps needs a whole number"},
        {{"--beats", "8", "--size", "640", "--out", "x"}, "--size needs WIDTHxHEIGHT"},
        {{"--beats", "8", "--size", "640x-400", "--out", "x"}, "--size needs WIDTHxHEIGHT"},
        {{"--beats", "8", "--size", "8x8", "--out", "x"}, "--size needs WIDTHxHEIGHT"},
        {{"--beats", "8", "--size", "99999x400", "--out", "x"}, "--size needs WIDTHxHEIGHT"},
        {{"--from", "0", "--to", "1", "--size", "641x400", "--out", "x.mp4"}, "even width and height"},
        {{"--beats", "8", "--out", ""}, "--out needs a path"},
    };
    for (const auto& c : cases) {
        std::string line;
        // Rebuilds the command line so that a failure shows which case it came from.
        for (const std::string& arg : c.args) line += arg + " ";
        const CaptureOptionsResult result = parse(c.args);
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << line << "-> '" << result.error << "'";
    }
}

// Without options a sheet starts at beat 0 and steps by 8, with small pictures of 240 by 150. The
// end is left out, so stopping at 24 gives 0, 8 and 16.
TEST(CaptureOptions, ReadsSheetsWithTheirDefaults) {
    const struct {
        std::vector<std::string> args;
        std::vector<double> beats;
        int32_t width, height;
    } cases[] = {
        {{"--sheet", "s.png", "--to", "24"}, {0, 8, 16}, 240, 150},
        {{"--sheet", "s.PNG", "--from", "100", "--every", "100"}, {100, 200, 300, 400, 500, 600}, 240, 150},
        {{"--sheet", "s.png", "--from", "2", "--to", "3", "--every", "0.25"}, {2, 2.25, 2.5, 2.75}, 240, 150},
        {{"--sheet", "s.png", "--beats", "180,40", "--size", "64x40", "--colours", "32"}, {180, 40}, 64, 40},
    };
    for (const auto& c : cases) {
        const CaptureOptionsResult result = parse(c.args);
        ASSERT_EQ(result.error, "") << c.args[2];
        const CaptureOptions& o = result.options;
        EXPECT_TRUE(o.writesSheet());
        EXPECT_FALSE(o.writesVideo());
        EXPECT_EQ(o.beats, c.beats) << c.args[2];
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
    }
    EXPECT_EQ(parse({"--sheet", "s.png", "--colours", "32"}).options.sheetColours, 32);
    // Zero stands for no colour limit having been asked for; it could not be given on the command
    // line, where the least is 2.
    EXPECT_EQ(parse({"--sheet", "s.png"}).options.sheetColours, 0);
    // Alone, a sheet shows the whole show at one frame every 8 beats.
    const CaptureOptions whole = parse({"--sheet", "show.png"}).options;
    // 614 / 8 is 76.75, so the steps 0 to 76 fit, which makes 77 frames with the last at 76 * 8 =
    // 608.
    ASSERT_EQ(whole.beats.size(), 77u);
    EXPECT_EQ(whole.beats.front(), 0.0);
    EXPECT_EQ(whole.beats.back(), 608.0);
}

TEST(CaptureOptions, RejectsBadSheetsWithAReason) {
    // The rejected sheet's size can be worked out: its 77 frames fit in 8 columns and 10 rows, so
    // 8 * 4096 + 7 * 2 = 32782 across and 10 * 4096 + 9 * 2 = 40978 down, with gaps of 2 pixels.
    // The tiny step of 1e-300 must be refused by the frame limit, not by trying to list the beats.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--sheet", "s.png", "--out", "frames"}, "either --out or --sheet, not both"},
        {{"--sheet", "s.png", "--beats", "8", "--every", "4"}, "either --beats or --every, not both"},
        {{"--sheet", "s.png", "--beats", "8", "--from", "0"}, "not both"},
        {{"--sheet", "s.png", "--fps", "30"}, "--fps is for --out"},
        {{"--sheet", "s.jpg"}, "ending in .png"},
        {{"--sheet", "png"}, "ending in .png"},
        {{"--sheet", ""}, "--sheet needs a path"},
        {{"--from", "0", "--to", "8", "--every", "2", "--out", "frames"}, "--every goes with --sheet"},
        {{"--sheet", "s.png", "--every", "0"}, "--every needs a number of beats above 0"},
        {{"--sheet", "s.png", "--every", "-8"}, "--every needs a number of beats above 0"},
        {{"--sheet", "s.png", "--every", "1e-300"}, "at most 1024 frames"},
        {{"--sheet", "s.png", "--from", "600", "--to", "700"}, "outside the show"},
        {{"--sheet", "s.png", "--from", "-8"}, "outside the show"},
        {{"--sheet", "s.png", "--from", "300", "--to", "200"}, "--from must come before --to"},
        {{"--sheet", "s.png", "--beats", "8,614"}, "beat 614 is outside"},
        {{"--sheet", "s.png", "--size", "4096x4096"}, "the sheet would be 32782x40978 pixels"},
        {{"--sheet", "s.png", "--beats", "8", "--size", "4097x400"}, "at most 4096 pixels each way"},
        {{"--sheet", "s.png", "--colours", "1"}, "--colours needs a whole number from 2 to 256"},
        {{"--sheet", "s.png", "--colours", "257"}, "--colours needs a whole number from 2 to 256"},
        {{"--beats", "8", "--colours", "32", "--out", "frames"}, "--colours goes with --sheet"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        const CaptureOptionsResult result = parse(c.args);
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << line << "-> '" << result.error << "'";
        // The reason has to fit on one line, so nothing in it may bring in a line break.
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << line;
    }
}

// Even dimensions are demanded of videos alone; the same odd width is rejected above when the
// output is an mp4.
TEST(CaptureOptions, OddSizesAreFineForPictures) {
    EXPECT_EQ(parse({"--beats", "8", "--size", "641x401", "--out", "frames"}).error, "");
}

TEST(CaptureOptions, WithoutTurnsOffTheNamedEffects) {
    // With no option given, the switches must equal a default-constructed set.
    EXPECT_EQ(parse({"--beats", "8", "--out", "f"}).options.effects, EffectSwitches{});
    // Repeated options add up instead of replacing one another, and naming trails twice does not
    // switch it back on.
    const CaptureOptionsResult result =
        parse({"--without", "trails,grain", "--beats", "8", "--out", "f", "--without", "pins,trails"});
    ASSERT_EQ(result.error, "");
    const EffectSwitches& e = result.options.effects;
    EXPECT_FALSE(e.on(Effect::Trails));
    EXPECT_FALSE(e.on(Effect::Grain));
    EXPECT_FALSE(e.on(Effect::Pins));
    EXPECT_TRUE(e.on(Effect::Pipes));
    EXPECT_TRUE(e.on(Effect::Antialiasing));
    // This option is another way to switch off the one effect, and it lands in the same set of
    // switches.
    EXPECT_FALSE(parse({"--no-antialiasing", "--beats", "8", "--out", "f"}).options.effects.on(Effect::Antialiasing));
    // Runs over the enumeration itself, so a newly added effect is covered at once: its name must
    // be accepted by the parser and appear in the usage text.
    for (int32_t n = 0; n < int32_t(Effect::Count); ++n) {
        const char* name = EffectSwitches::name(Effect(n));
        EXPECT_FALSE(parse({"--without", name, "--beats", "8", "--out", "f"}).options.effects.on(Effect(n))) << name;
        EXPECT_NE(captureUsage().find(name), std::string::npos) << name;
    }
    EXPECT_NE(captureUsage().find("--without"), std::string::npos);

    // Names must match in case, and an empty item is an error wherever it stands, also when it is
    // the whole value.
    for (const char* bad : {"sparkles", "trails,", "trails,,pins", "", "Trails"}) {
        SCOPED_TRACE(bad);
        const std::string error = parse({"--without", bad, "--beats", "8", "--out", "f"}).error;
        EXPECT_NE(error, "");
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    // Here the full message is compared, so adding, renaming or reordering effects means changing
    // this text as well.
    EXPECT_EQ(parse({"--without", "sparkles", "--beats", "8", "--out", "f"}).error,
              "'sparkles' is not an effect; the effects are trails, pipes, pins, antialiasing, grain");
}

TEST(CaptureOptions, SupersampledTellsTheShowHowMuchItsFramesWillShrink) {
    EXPECT_EQ(parse({"--beats", "8", "--out", "f"}).options.effects.supersampling, 1);
    // The size is four times the default 640 by 400 in each direction, the kind of frame that is
    // later reduced by four.
    const CaptureOptionsResult four = parse({"--supersampled", "4", "--size", "2560x1600", "--beats", "8", "--out", "f"});
    ASSERT_EQ(four.error, "");
    EXPECT_EQ(four.options.effects.supersampling, 4);
    // The factor takes part in the comparison of switches, so two sets that differ only in it do
    // not count as equal.
    EXPECT_NE(four.options.effects, EffectSwitches{});
    // Values just outside the accepted range, a word and an empty string must each produce the
    // option's own message.
    for (const char* bad : {"0", "9", "two", ""})
        EXPECT_NE(parse({"--supersampled", bad, "--beats", "8", "--out", "f"}).error.find("--supersampled needs"),
                  std::string::npos)
            << bad;
}

TEST(FrameSchedule, RangeSamplesTheBeatAtTheFrameRate) {
    CaptureOptions options;
    options.fromBeat = 8.0;
    options.toBeat = 10.0;
    options.fps = 10;
    const FrameSchedule schedule(options);
    // Two beats last 6/7 s: frames 0..8 start before beat 10.
    EXPECT_EQ(schedule.frameCount(), 9);
    EXPECT_DOUBLE_EQ(schedule.beat(0), 8.0);
    // At 10 frames a second each frame advances 140 / 60 / 10, about 0.233 beats, so frame 3 lies
    // at 8.7.
    EXPECT_DOUBLE_EQ(schedule.beat(3), 8.0 + 3 * 140.0 / 60.0 / 10);
    // Frame 8 falls at about 9.867. A tenth frame would be at 10.1, past the end.
    EXPECT_LT(schedule.beat(8), 10.0);
    EXPECT_FLOAT_EQ(schedule.frameTime(), 0.1f);
    EXPECT_DOUBLE_EQ(schedule.startSeconds(), 8.0 * 60.0 / 140.0);
    // The duration is that of whole frames, nine of 0.1 s, and so slightly longer than the 0.857 s
    // between the two beats.
    EXPECT_DOUBLE_EQ(schedule.durationSeconds(), 0.9);
    EXPECT_EQ(schedule.fileName(0), "frame-000000.png");
    EXPECT_EQ(schedule.fileName(8), "frame-000008.png");
}

TEST(FrameSchedule, FrameCountsHoldEveryFrameBeforeTheEndAndNoMore) {
    // The count is the time in seconds multiplied by the rate and rounded up: the whole show gives
    // about 7894.3 and so 7895 frames. When the product is exact, as with 90, nothing is added.
    const struct {
        double from, to;
        int32_t fps;
        int64_t frames;
    } cases[] = {
        {0.0, 614.0, 30, 7895},  // 263.14 s of show
        {0.0, 7.0, 30, 90},      // exactly 3 s: the frame at beat 7 belongs to the next range
        {0.0, 7.0, 1, 3},
        {100.0, 100.001, 30, 1},
        {0.0, 0.5, 1, 1},
    };
    for (const auto& c : cases) {
        const int64_t n = FrameSchedule::rangeFrameCount(c.from, c.to, c.fps);
        EXPECT_EQ(n, c.frames) << c.from << " to " << c.to << " at " << c.fps;
        // These two lines state the rule without rounding: the last frame starts before the end,
        // and one more would start at or after it. Together they allow only one count.
        EXPECT_LT(c.from + static_cast<double>(n - 1) * 140.0 / 60.0 / c.fps, c.to);
        EXPECT_GE(c.from + static_cast<double>(n) * 140.0 / 60.0 / c.fps, c.to);
    }
}

TEST(FrameSchedule, ListedBeatsKeepTheirOrderAndNameTheFiles) {
    CaptureOptions options;
    // The list is out of order on purpose, and 127.999 shows that the name keeps three decimals
    // instead of rounding to the next beat.
    options.beats = {8.0, 127.999, 0.25, 613.5};
    const FrameSchedule schedule(options);
    ASSERT_EQ(schedule.frameCount(), 4);
    EXPECT_EQ(schedule.beat(1), 127.999);
    // Whole beats are padded to three digits, so sorting the files by name also sorts them by
    // beat, even though they were rendered in another order.
    EXPECT_EQ(schedule.fileName(0), "beat-008.000.png");
    EXPECT_EQ(schedule.fileName(1), "beat-127.999.png");
    EXPECT_EQ(schedule.fileName(2), "beat-000.250.png");
    EXPECT_EQ(schedule.fileName(3), "beat-613.500.png");
}

TEST(ProgressBar, ReportsFramesRateAndTimeLeft) {
    // With no time elapsed there is no rate to divide by, so the line shows 0.0 and a question
    // mark for the time left.
    EXPECT_EQ(ProgressBar::line(0, 100, 0.0), "[..............................] 0/100 frames  0.0 frames/s  ? left");
    // 50 frames in 10 s make 5 a second, and the other 50 need 10 s more. Half of the 30 cells are
    // filled.
    EXPECT_EQ(ProgressBar::line(50, 100, 10.0),
              "[###############...............] 50/100 frames  5.0 frames/s  0:10 left");
    // The bar with its brackets takes 32 characters and is cut off here. At 10 frames a second the
    // remaining 7000 need 700 s, which is 11:40.
    EXPECT_EQ(ProgressBar::line(1000, 8000, 100.0).substr(32), " 1000/8000 frames  10.0 frames/s  11:40 left");
    EXPECT_EQ(ProgressBar::line(100, 100, 4.0).substr(0, 32), "[##############################]");
}

TEST(VideoEncoder, HandsEveryPathToFfmpegAsOnePlainFileArgument) {
    VideoSettings settings;
    // The path holds a leading dash, spaces, shell characters and a web address, each of which
    // could be taken for something other than a file name. It must come through unchanged as a
    // single argument.
    settings.outPath = "-y; rm -rf ~ $(reboot) http://example.invalid/x.mp4";
    settings.soundtrackPath = "/data dir/pipe:0.mp3";
    settings.width = 320;
    settings.height = 200;
    settings.fps = 24;
    settings.audioStart = 8.0 * 60.0 / 140.0;
    settings.duration = 1.5;
    const std::vector<std::string> args = VideoEncoder::arguments(settings);
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.front(), "ffmpeg");
    // The file: prefix makes ffmpeg read the rest as a file name, not as an option or another
    // protocol. The same holds for the soundtrack, whose name contains pipe:0.
    EXPECT_EQ(args.back(), "file:" + settings.outPath);
    int soundtrackArguments = 0;
    for (const std::string& arg : args) soundtrackArguments += arg == "file:" + settings.soundtrackPath;
    // Exactly one match shows that the path was neither split at its space nor passed in a second
    // place.
    EXPECT_EQ(soundtrackArguments, 1);
    // Returns the argument following the first occurrence of an option, or an empty string if the
    // option is absent or last, so a missing option shows up as a plain mismatch below.
    auto after = [&](const std::string& option) {
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == option) return args[i + 1];
        return std::string();
    };
    EXPECT_EQ(after("-video_size"), "320x200");
    EXPECT_EQ(after("-framerate"), "24");
    // Beat 8 at 140 beats a minute is 480 / 140 s, written with six decimals so that the sound
    // starts with the first frame.
    EXPECT_EQ(after("-ss"), "3.428571");
    EXPECT_EQ(after("-t"), "1.500000");
}

// An empty string means that no such program was found. The first check relies on a shell being on
// the search path of the machine running the tests.
TEST(VideoEncoder, FindsProgramsOnlyThroughPath) {
    EXPECT_NE(VideoEncoder::findProgram("sh"), "");
    EXPECT_EQ(VideoEncoder::findProgram("selvara-no-such-program"), "");
}

}  // namespace
}  // namespace selvara
