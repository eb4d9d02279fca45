// A range rendered by several capture processes: how it is cut, and what the command gives. The
// pieces' frames are the frames of one process byte for byte, a joined video has every frame once
// and its sound from the first, and a failed or interrupted capture leaves nothing half made.
#include "ParallelCapture.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "CaptureOptions.h"
#include "FrameSchedule.h"
#include "VideoEncoder.h"
#include "support/ChildProcess.h"
#include "support/ExecutableDirectory.h"

namespace selvara {
namespace {

namespace fs = std::filesystem;

// planPieces takes frames, pieces, jobs and processors, and hands remainders to the earliest
// entries. For 7895 frames in 4 pieces, 1973 each leaves 3 over, so the first three get 1974. The
// 15 processors split over 4 jobs the same way: 3 each with 3 over gives 4, 4, 4, 3.
TEST(ParallelCapture, PiecesCoverTheRangeInOrderAndShareTheProcessors) {
    // Cores are shared among the jobs that run at once, not among the pieces. In the last case 3
    // processors over 2 jobs make shares of 2 and 1, and the 4 pieces take them in turn: 2, 1, 2,
    // 1.
    const struct {
        int64_t frames;
        int32_t pieces, jobs, processors;
        std::vector<int64_t> counts;
        std::vector<int32_t> cores;
    } cases[] = {
        {12, 1, 1, 4, {12}, {4}},
        {12, 2, 2, 2, {6, 6}, {1, 1}},
        {10, 3, 3, 8, {4, 3, 3}, {3, 3, 2}},
        {7895, 4, 4, 15, {1974, 1974, 1974, 1973}, {4, 4, 4, 3}},
        {3, 8, 8, 2, {1, 1, 1}, {1, 1, 1}},  // no empty piece; every piece gets a processor
        {800, 4, 2, 3, {200, 200, 200, 200}, {2, 1, 2, 1}},  // more pieces than processes
    };
    for (const auto& c : cases) {
        const std::vector<Piece> plan = planPieces(c.frames, c.pieces, c.jobs, c.processors);
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // counts and cores by the plan's own length.
        ASSERT_EQ(plan.size(), c.counts.size()) << c.frames << " in " << c.jobs;
        // The sum of the counts so far. Each piece must begin exactly there, which rules out gaps,
        // overlaps and pieces out of order; the check after the loop rules out a short or long
        // total.
        int64_t next = 0;
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].first, next);
            EXPECT_EQ(plan[i].count, c.counts[i]);
            EXPECT_EQ(plan[i].cores, c.cores[i]);
            next += plan[i].count;
        }
        EXPECT_EQ(next, c.frames);
    }
    // An empty range is a valid input and yields no pieces, rather than one piece of zero frames.
    EXPECT_TRUE(planPieces(0, 4, 4, 4).empty());
    // A long range in a few pieces a process, a short one in one each.
    EXPECT_EQ(chosenPieces(7895, 2), 8);
    // The number of pieces does not keep growing with the processes: four each, as with 2
    // processes, would make 60 here, but 32 are expected, still more than one for each of the 15.
    EXPECT_EQ(chosenPieces(7895, 15), 32);
    EXPECT_EQ(chosenPieces(206, 2), 2);
    EXPECT_EQ(chosenPieces(13, 3), 3);
}

TEST(ParallelCapture, ChoosesOneProcessPerProcessorForALongRange) {
    EXPECT_EQ(chosenJobs(7895, 2), 2);
    EXPECT_EQ(chosenJobs(7895, 15), 15);
    EXPECT_EQ(chosenJobs(12, 15), 1);  // not worth a second start-up
    EXPECT_EQ(chosenJobs(7895, 1), 1);
    // The processor count alone does not decide: 512 processors still give no more jobs than the
    // command line itself would accept.
    EXPECT_EQ(chosenJobs(1000000, 512), CaptureOptions::MaxJobs);
    // The real count depends on the machine running the test, so only the lower bound can be
    // checked.
    EXPECT_GE(usableProcessors(), 1);
}

TEST(ParallelCapture, ReadsJobsQualityAndPiecesAndRejectsWhatDoesNotFit) {
    auto parse = [](std::vector<std::string> args) { return parseCaptureOptions(args, 614.0); };
    const CaptureOptionsResult good =
        parse({"--from", "0", "--to", "8", "--jobs", "3", "--quality", "master", "--out", "x.mp4"});
    // An empty error string means the arguments were accepted. The options are read only after
    // that holds.
    ASSERT_EQ(good.error, "");
    EXPECT_EQ(good.options.jobs, 3);
    EXPECT_EQ(good.options.quality, VideoQuality::Master);
    EXPECT_EQ(parse({"--from", "0", "--to", "8", "--out", "x.mp4"}).options.quality, VideoQuality::Share);
    // Zero stands for "no count given". It cannot be mistaken for a request, since an explicit
    // --jobs 0 is refused in the table below.
    EXPECT_EQ(parse({"--from", "0", "--to", "8", "--out", "x.mp4"}).options.jobs, 0);
    const CaptureOptionsResult piece = parse({"--from", "0", "--to", "8", "--piece", "10,20,2", "--out", "x"});
    ASSERT_EQ(piece.error, "");
    EXPECT_EQ(piece.options.pieceFirst, 10);
    EXPECT_EQ(piece.options.pieceCount, 20);
    EXPECT_EQ(piece.options.pieceCores, 2);
    // A lone beat list or a sheet is one process's work.
    EXPECT_EQ(parse({"--beats", "8,9", "--jobs", "1", "--out", "x"}).error, "");

    // Each reason is looked up as a substring of the error, so an entry may quote just the telling
    // part of the message. The wording is therefore part of what is tested: rephrasing an error in
    // the parser means changing it here too.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--from", "0", "--to", "8", "--jobs", "0", "--out", "x"}, "--jobs needs a whole number from 1 to 64"},
        {{"--from", "0", "--to", "8", "--jobs", "65", "--out", "x"}, "--jobs needs a whole number"},
        {{"--beats", "8,9", "--jobs", "2", "--out", "x"}, "--jobs goes with a --from/--to range"},
        {{"--sheet", "s.png", "--jobs", "2"}, "--jobs goes with a --from/--to range"},
        {{"--from", "0", "--to", "8", "--quality", "best", "--out", "x.mp4"}, "--quality needs draft, share or master"},
        {{"--from", "0", "--to", "8", "--quality", "draft", "--out", "frames"}, "--quality is for a video"},
        {{"--from", "0", "--to", "8", "--piece", "1,2", "--out", "x"}, "--piece needs FIRST,COUNT,CORES"},
        {{"--from", "0", "--to", "8", "--piece", "-1,2,1", "--out", "x"}, "--piece needs FIRST,COUNT,CORES"},
        {{"--from", "0", "--to", "8", "--piece", "102,2,1", "--out", "x"}, "outside the range's frames"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        EXPECT_NE(parse(c.args).error.find(c.reason), std::string::npos) << line << "-> " << parse(c.args).error;
    }
}

// At 7 frames per second and 140 beats a minute a frame lasts a third of a beat, which has no
// exact binary form. A piece that counted beats from its own first frame could round differently
// from the whole range, and its pictures could then differ; hence the exact comparisons. The 3
// beats make 9 frames, of which the piece holds 5, 6 and 7.
TEST(ParallelCapture, APieceIsTheRangesOwnFramesNumberedAsInTheWhole) {
    CaptureOptions whole;
    whole.fromBeat = 222.5;
    whole.toBeat = 225.5;
    whole.fps = 7;
    CaptureOptions piece = whole;
    piece.pieceFirst = 5;
    piece.pieceCount = 3;
    const FrameSchedule all(whole), part(piece);
    ASSERT_EQ(part.frameCount(), 3);
    for (int64_t n = 0; n < 3; ++n) {
        EXPECT_EQ(part.beat(n), all.beat(n + 5));  // the very same double, not a near one
        EXPECT_EQ(part.fileName(n), all.fileName(n + 5));
    }
    // The start is measured from beat 0 of the show, not from the start of the range: frame 5 is
    // at beat 224.17, about 96.07 seconds in.
    EXPECT_EQ(part.startSeconds(), all.beat(5) / FrameSchedule::BeatsPerSecond);
}

TEST(ParallelCapture, EachQualityIsItsOwnEncodingAndAPieceHasNoSound) {
    VideoSettings settings;
    settings.outPath = "/tmp/piece.mp4";
    settings.width = 160;
    settings.height = 100;
    // Gives the argument following the first occurrence of an option, or an empty string if it is
    // absent or comes last. Writing the bound as i + 1 keeps an empty list from wrapping the
    // unsigned size.
    auto after = [](const std::vector<std::string>& args, const std::string& option) {
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == option) return args[i + 1];
        return std::string();
    };
    std::vector<std::string> crfs;
    for (VideoQuality quality : {VideoQuality::Draft, VideoQuality::Share, VideoQuality::Master}) {
        settings.quality = quality;
        const std::vector<std::string> args = VideoEncoder::arguments(settings);
        EXPECT_EQ(after(args, "-preset"), x264Choice(quality).preset);
        crfs.push_back(after(args, "-crf"));
    }
    // Pinned as numbers, unlike the preset, which is only compared with x264Choice. A lower CRF
    // means less loss and a larger file, so the values fall from draft to master.
    EXPECT_EQ(crfs, (std::vector<std::string>{"28", "26", "16"}));
    // Setting a thread count is what makes these the settings of a piece. Its arguments must
    // neither choose an audio codec (-c:a) nor map the first audio stream of a second input
    // (1:a:0).
    settings.threads = 2;
    const std::vector<std::string> piece = VideoEncoder::arguments(settings);
    EXPECT_EQ(after(piece, "-threads"), "2");
    for (const std::string& arg : piece) {
        EXPECT_NE(arg, "-c:a");
        EXPECT_NE(arg, "1:a:0");
    }
}

// The command itself.

using test::executableDirectory;

using test::readFile;
using Started = test::StartedProgram;
using Outcome = test::ProgramOutcome;

fs::path scratchFolder(const std::string& name) { return test::scratchFolder("selvara-jobs-test", name); }

// A program started with an argument vector, its output in files of a folder named after the run.
Started start(const std::string& program, const std::vector<std::string>& args, const std::string& name) {
    // The "run-" prefix keeps the logs out of the folder a test passes as its output. Several
    // tests count or list that folder's entries, and a log in it would fail them.
    const fs::path folder = scratchFolder("run-" + name);
    return test::startProgram(program, args, folder / "stdout", folder / "stderr");
}

Outcome finish(const Started& started) { return test::finishProgram(started); }

Outcome run(const std::string& program, const std::vector<std::string>& args, const std::string& name) {
    return finish(start(program, args, name));
}

std::string capture() { return executableDirectory() + "selvara-capture"; }

// Beats 222.5 to 225.5 at 10 frames per second: 13 frames, the Churchbells giving way to the
// SpikeRoom at beat 224 between frames 6 and 7.
const std::vector<std::string> AcrossAPartBoundary = {"--from", "222.5", "--to", "225.5", "--fps", "10",
                                                     "--size", "96x60"};

// Three jobs cut the 13 frames into 5, 4 and 4, so the middle piece, frames 5 to 8, crosses the
// part boundary itself. With one piece each, two jobs cut 7 and 6, so the second process starts
// right on the new part without having drawn the old one.
TEST(ParallelCaptureCommand, PiecesGiveTheFramesOfOneProcessByteForByte) {
    auto render = [](int32_t jobs) {
        const fs::path folder = scratchFolder("frames-" + std::to_string(jobs));
        std::vector<std::string> args = AcrossAPartBoundary;
        args.insert(args.end(), {"--jobs", std::to_string(jobs), "--out", folder.string()});
        const Outcome outcome = run(capture(), args, "frames-" + std::to_string(jobs));
        // Not an ASSERT, because googletest's fatal checks need a function returning void and this
        // lambda returns the files.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_NE(outcome.err.find("13/13 frames"), std::string::npos) << outcome.err;
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = readFile(entry.path());
        return files;
    };
    const std::map<std::string, std::string> one = render(1);
    ASSERT_EQ(one.size(), 13u);
    EXPECT_TRUE(one.count("frame-000000.png") && one.count("frame-000012.png"));
    for (int32_t jobs : {2, 3, 4}) {
        const std::map<std::string, std::string> many = render(jobs);
        ASSERT_EQ(many.size(), one.size()) << jobs << " jobs";  // nothing else left in the folder
        for (const auto& [name, bytes] : one) EXPECT_TRUE(many.at(name) == bytes) << name << " differs with " << jobs;
    }
}

TEST(ParallelCaptureCommand, AJoinedVideoHasEveryFrameOnceAndItsSoundFromTheFirst) {
    if (run("ffprobe", {"-version"}, "probe").exitCode != 0) GTEST_SKIP() << "no ffprobe";
    const fs::path video = scratchFolder("video") / "joined.mp4";
    // 4 beats at 12 frames per second: 21 frames in 3 pieces.
    const Outcome made = run(capture(),
                             {"--from", "222", "--to", "226", "--fps", "12", "--size", "96x60", "--jobs", "3",
                              "--quality", "draft", "--out", video.string()},
                             "video");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(video.parent_path())) ++entries;
    EXPECT_EQ(entries, 1u) << "the pieces are gone";

    // With -count_frames ffprobe decodes the stream to count its frames instead of relying on the
    // header. It prints fields in its own order, not the requested one, which is why the expected
    // text below has nb_read_frames last.
    const Outcome probe = run("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                          "stream=codec_type,nb_read_frames,start_time,duration", "-of",
                                          "default=noprint_wrappers=1", video.string()},
                              "probe-video");
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_EQ(probe.err, "");
    // 21 frames at 12 per second last 1.75 seconds, slightly more than the 4 beats (1.714
    // seconds), because the frame begun before the end of the range counts whole.
    const std::string expected = "codec_type=video\nstart_time=0.000000\nduration=1.750000\nnb_read_frames=21\n";
    EXPECT_EQ(probe.out.substr(0, expected.size()), expected) << probe.out;
    EXPECT_NE(probe.out.find("codec_type=audio\nstart_time=0.000000\n"), std::string::npos) << probe.out;
    // Frame times on the frame grid across the joins.
    const Outcome times = run("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "packet=pts_time",
                                          "-of", "default=noprint_wrappers=1:nokey=1", video.string()},
                              "probe-times");
    std::vector<double> pts;
    std::istringstream lines(times.out);
    for (std::string line; std::getline(lines, line);) pts.push_back(std::atof(line.c_str()));
    // Packets come in decoding order, which differs from display order when the encoder uses
    // B-frames, so the times are sorted before being compared with the grid.
    std::sort(pts.begin(), pts.end());
    ASSERT_EQ(pts.size(), 21u) << times.out;
    // A frame lost or doubled at a join would shift or repeat a time. The tolerance covers the six
    // decimals ffprobe prints: frame 7 reads 0.583333.
    for (size_t frame = 0; frame < pts.size(); ++frame) EXPECT_NEAR(pts[frame], frame / 12.0, 1e-5) << frame;
    const Outcome decode = run("ffmpeg", {"-v", "error", "-i", video.string(), "-f", "null", "-"}, "decode");
    EXPECT_EQ(decode.exitCode, 0);
    // ffmpeg can report damaged data and still exit with 0, so its error output has to be empty as
    // well.
    EXPECT_EQ(decode.err, "");
}

TEST(ParallelCaptureCommand, AFailedPieceFailsTheWholeAndAnInterruptStopsEveryPiece) {
    // A folder squatting on frame 9's file name: the piece holding frames 9 to 12 cannot write it.
    const fs::path folder = scratchFolder("failing");
    fs::create_directories(folder / "frame-000009.png");
    std::vector<std::string> args = AcrossAPartBoundary;
    args.insert(args.end(), {"--jobs", "3", "--out", folder.string()});
    const Outcome failed = run(capture(), args, "failing");
    EXPECT_EQ(failed.exitCode, 1);
    // Pieces are numbered from 1 in the message but frames from 0, with the last frame included: 5
    // + 4 frames come before the third piece, so it runs from 9 to 12.
    EXPECT_NE(failed.err.find("selvara-capture: piece 3 of 3 (frames 9 to 12) failed: cannot write '" +
                              (folder / "frame-000009.png").string() + "'"),
              std::string::npos)
        << failed.err;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"frame-000009.png"}) << "only what was there before";

    // Interrupted once its pieces have begun: every piece ends and the video is not left half made.
    const fs::path video = scratchFolder("interrupted") / "long.mp4";
    // 600 beats at 30 frames per second are over 7700 frames, enough for the capture to be still
    // at work when the signal arrives.
    const Started running = start(capture(),
                                  {"--from", "0", "--to", "600", "--fps", "30", "--size", "96x60", "--jobs", "2",
                                   "--out", video.string()},
                                  "interrupted");
    // Must stop the test on failure: kill() with 0 signals the caller's whole process group, and
    // with -1 every process it may signal.
    ASSERT_GT(running.pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Polls the error output while the program runs. Reaching the deadline is no failure in
    // itself; the signal is sent anyway and the checks after it decide.
    while (readFile(running.err).find("pieces") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(running.pid, SIGINT);
    const Outcome stopped = finish(running);
    // 130 is 128 + SIGINT, the shell's convention for a program ended by a signal.
    EXPECT_EQ(stopped.exitCode, 130) << stopped.err;
    EXPECT_NE(stopped.err.find("stopped"), std::string::npos) << stopped.err;
    // Meaningful only after finish() has waited for the program, since the clean-up happens before
    // it exits.
    EXPECT_TRUE(fs::is_empty(video.parent_path())) << "no video and no pieces";

    // One process ends on a polite kill too, instead of rendering on to the end.
    const Started alone = start(capture(),
                                {"--from", "0", "--to", "600", "--size", "96x60", "--jobs", "1", "--out",
                                 (scratchFolder("alone") / "frames").string()},
                                "alone");
    ASSERT_GT(alone.pid, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Here the wait is for the progress rate, so the signal arrives when rendering is under way
    // and not during the load.
    while (readFile(alone.err).find("frames/s") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(alone.pid, SIGTERM);
    EXPECT_EQ(finish(alone).exitCode, 128 + SIGTERM);
}

}  // namespace
}  // namespace selvara
