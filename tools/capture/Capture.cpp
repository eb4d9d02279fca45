/*
 * Turns parsed options into a sheet, a folder of pictures or a video, by one of three routes. A
 * range may be passed on to runParallelCapture, a sheet goes to captureSheet, and the rest runs
 * through the frame loop here, where this thread renders and a FrameHandOff writes. The order of
 * setup matters: the output path is made absolute before the working directory changes, and cheap
 * checks such as the data folder and ffmpeg come before the show is opened. Problems travel as
 * text, an empty string meaning success, and end in fail().
 */
#include "Capture.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "CaptureOptions.h"
#include "ContactSheet.h"
#include "FrameHandOff.h"
#include "FrameSchedule.h"
#include "OffscreenShow.h"
#include "PaletteQuantiser.h"
#include "ParallelCapture.h"
#include "PngFrameWriter.h"
#include "ProgressBar.h"
#include "UnownedBeats.h"
#include "VideoEncoder.h"
#include "demo/DataFolder.h"
#include "demo/OptionText.h"
#include "demo/Timeline.h"

namespace selvara {

namespace {

constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int BadCommandLine = 2;

// Hands back the exit code so that a caller can write "return fail(...)". The message goes to
// stderr because a piece uses stdout for its frame count.
int fail(const std::string& message) {
    std::fprintf(stderr, "selvara-capture: %s\n", message.c_str());
    return Failed;
}

// Every frame of the schedule into one labelled grid, written once all are drawn.
int captureSheet(const CaptureOptions& options, const FrameSchedule& schedule, OffscreenShow& show) {
    const int32_t cells = static_cast<int32_t>(schedule.frameCount());
    ContactSheet sheet(options.width, options.height, cells);
    std::vector<uint8_t> frame;
    ProgressBar progress(schedule.frameCount(), stderr);
    for (int32_t n = 0; n < cells; ++n) {
        show.render(static_cast<float>(schedule.beat(n)), schedule.frameTime());
        show.readFrame(frame);
        // The show was opened SheetSupersample times larger than a cell in both directions, so
        // place() must be given the same factor to fit the frame into cell n.
        sheet.place(n, frame, CaptureOptions::SheetSupersample, ContactSheet::label(schedule.beat(n)));
        progress.update(n + 1);
    }
    progress.finish();
    // sheetColours stays 0 unless --colours was given, and 0 selects the full-colour file.
    const std::string problem =
        options.sheetColours > 0
            ? PngFrameWriter::writeFile(options.sheet, PaletteQuantiser::quantise(sheet.pixels(), options.sheetColours),
                                        sheet.width(), sheet.height())
            : PngFrameWriter::writeFile(options.sheet, sheet.pixels(), sheet.width(), sheet.height(), PngEffort::Small);
    if (!problem.empty()) return fail(problem);
    std::fprintf(stderr, "selvara-capture: wrote %s (%d frames, %dx%d)\n", options.sheet.c_str(), cells, sheet.width(),
                 sheet.height());
    return Done;
}

// Only warns: scheduled beats that fall in no registered part are still rendered. The gaps are
// found over the whole show first, then narrowed to those the schedule touches.
void warnOfUnownedBeats(const FrameSchedule& schedule) {
    std::vector<BeatSpan> owned;
    for (const PartEntry& entry : registeredParts()) owned.push_back({entry.startBeat, entry.endBeat});
    const std::string unowned = unownedBeatsWarning(unownedSpans(owned, Selvara::LastBeat), schedule);
    if (!unowned.empty()) std::fprintf(stderr, "selvara-capture: %s\n", unowned.c_str());
}

}  // namespace

int runCapture(const std::vector<std::string>& args) {
    const CaptureOptionsResult parsed = parseCaptureOptions(args, Selvara::LastBeat);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "selvara-capture: %s (--help shows the options)\n", parsed.error.c_str());
        return BadCommandLine;
    }
    // A copy, because the output path in it is rewritten below; args keeps the text as it was
    // typed.
    CaptureOptions options = parsed.options;
    if (options.help) {
        std::fputs(captureUsage().c_str(), stdout);
        return Done;
    }
    if (options.version) {
        std::fputs(versionText("selvara-capture").c_str(), stdout);
        return Done;
    }

    const std::string dataFolder = Selvara::resolveDataPath("data");
    std::error_code code;
    if (!std::filesystem::is_directory(dataFolder, code))
        return fail(missingDataFolderMessage(runningExecutableDirectory()) +
                    "; build the project first, it lays out data/ beside the executables");
    // The show reads "data/..." from the folder holding the data folder, as `selvara` does; the output path
    // keeps meaning what it meant where the command was given.
    std::string& outPath = options.writesSheet() ? options.sheet : options.out;
    outPath = std::filesystem::absolute(outPath, code).lexically_normal().string();
    if (code) return fail("cannot resolve the output path: " + code.message());
    if (options.writesSheet()) {
        const std::filesystem::path folder = std::filesystem::path(outPath).parent_path();
        // For a folder that already exists this returns false without an error, so the test that
        // follows asks whether the folder is there, not whether it was created.
        std::filesystem::create_directories(folder, code);
        if (!std::filesystem::is_directory(folder, code))
            return fail("cannot make the folder '" + folder.string() + "'" + (code ? ": " + code.message() : ""));
    }
    const std::string dataFolderParent = Selvara::resolveDataPath("");
    // Changes the directory of the whole process, so relative paths from the command line must be
    // resolved before this point.
    if (::chdir(dataFolderParent.c_str()) != 0)
        return fail("cannot enter " + dataFolderParent + ": " + std::strerror(errno));

    const FrameSchedule schedule(options);
    std::unique_ptr<PngFrameWriter> pictures;
    std::unique_ptr<VideoEncoder> video;
    VideoSettings videoSettings;
    if (options.writesVideo()) {
        if (VideoEncoder::findProgram("ffmpeg").empty())
            return fail("the ffmpeg command was not found on PATH; it is needed to write a video (install ffmpeg, "
                        "or give a folder to --out for PNG frames)");
        videoSettings.soundtrackPath = Selvara::resolveDataPath(Selvara::Soundtrack);
        if (!std::filesystem::is_regular_file(videoSettings.soundtrackPath, code))
            return fail("no soundtrack at " + videoSettings.soundtrackPath);
        // A piece gets an empty soundtrack path, while the request for a parallel capture carries
        // the real one together with the audio start and duration.
        if (options.isPiece()) videoSettings.soundtrackPath.clear();
        videoSettings.quality = options.quality;
        videoSettings.threads = options.isPiece() ? options.pieceCores : 0;
        videoSettings.outPath = options.out;
        videoSettings.width = options.width;
        videoSettings.height = options.height;
        videoSettings.fps = options.fps;
        videoSettings.audioStart = schedule.startSeconds();
        videoSettings.duration = schedule.durationSeconds();
    }
    if (options.isRange() && !options.writesSheet() && !options.isPiece()) {
        // A jobs value of 0 means --jobs was not given, and the number is then chosen from the
        // frame count and the processors. Pieces are kept out of this branch, or they would split
        // themselves again.
        const int32_t jobs =
            options.jobs > 0 ? options.jobs : chosenJobs(schedule.frameCount(), usableProcessors());
        if (jobs > 1) {
            ParallelRequest request;
            request.options = &options;
            request.args = &args;
            request.soundtrackPath = videoSettings.soundtrackPath;
            request.audioStart = videoSettings.audioStart;
            request.duration = videoSettings.duration;
            request.jobs = jobs;
            return runParallelCapture(request);
        }
    }
    if (options.isPiece()) {
        // A piece of a parallel capture ends with the capture that started it, and tells it of every
        // frame done on standard output, one line each.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after the prctl call. One that died
        // earlier shows up as parent 1, so this test must come second.
        if (::getppid() == 1) return fail("the capture that started this piece is gone");
    }
    if (!options.writesVideo() && !options.writesSheet()) {
        pictures = std::make_unique<PngFrameWriter>(options.out);
        if (!pictures->open()) return fail(pictures->error());
    }

    const int32_t supersample = options.writesSheet() ? CaptureOptions::SheetSupersample : 1;
    OffscreenShow show(options.width * supersample, options.height * supersample);
    show.setEffects(options.effects);
    if (!show.open()) return fail(show.error());
    warnOfUnownedBeats(schedule);
    if (options.writesSheet()) return captureSheet(options, schedule, show);
    if (options.writesVideo()) {
        video = std::make_unique<VideoEncoder>();
        if (!video->open(videoSettings)) return fail(video->error());
    }

    std::vector<uint8_t> frame(static_cast<size_t>(options.width) * options.height * 3);
    ProgressBar progress(schedule.frameCount(), stderr);
    // Frame n is encoded or piped on the writer's thread while frame n + 1 renders.
    int64_t reported = 0;
    // Catches up with the writer one frame at a time: with 4 reported and 6 written, a piece
    // prints two lines, and otherwise the bar is set to 5 and then 6. The flush is needed because
    // stdout into a pipe is buffered, and the reader would see the lines late.
    auto report = [&](int64_t written) {
        for (; reported < written; ++reported) {
            if (options.isPiece()) {
                std::fputs("1\n", stdout);
                std::fflush(stdout);
            } else {
                progress.update(reported + 1);
            }
        }
    };
    std::string problem;
    {
        // The callback uses video, pictures and schedule by reference, so they must outlive the
        // writer. The enclosing block ends the writer before this thread touches video again.
        FrameHandOff writer([&](const std::vector<uint8_t>& rgb, int64_t n) -> std::string {
            if (video && !video->write(rgb)) return video->error();
            if (pictures && !pictures->write(schedule.fileName(n), rgb, options.width, options.height))
                return pictures->error();
            return "";
        });
        for (int64_t n = 0; n < schedule.frameCount(); ++n) {
            show.render(static_cast<float>(schedule.beat(n)), schedule.frameTime());
            show.readFrame(frame);
            if (!writer.hand(frame, n)) break;
            report(writer.written());
        }
        // Must come before the last report and before error() is read, so that both include the
        // final frame handed over. A loop that stopped early is also judged here, by the error
        // text.
        writer.finish();
        report(writer.written());
        problem = writer.error();
    }
    if (!options.isPiece()) progress.finish();
    if (!problem.empty()) {
        // The encoder is still closed after a failed frame, but its result is ignored so that the
        // first problem is the one reported.
        if (video) video->finish();
        return fail(problem);
    }
    if (video && !video->finish()) return fail(video->error());

    if (!options.isPiece()) std::fprintf(stderr, "selvara-capture: wrote %s\n", options.out.c_str());
    return Done;
}

}  // namespace selvara
