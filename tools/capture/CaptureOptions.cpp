/*
 * Turns the argument list into CaptureOptions or a single error message. One pass over the
 * arguments checks each value alone and notes in the have... flags what was given; rules between
 * options are tested after the loop, so they don't depend on the order of the arguments. A sheet
 * then branches off to finishSheet, which fills in its defaults and beat list, while --out goes
 * through stricter checks of its own. Every path returns the same result object, whose options
 * count only when error is empty.
 */
#include "CaptureOptions.h"

#include <cctype>
#include <cstdio>

#include "ContactSheet.h"
#include "FrameSchedule.h"
#include "demo/OptionText.h"
#include "PaletteQuantiser.h"

namespace selvara {

namespace {

// Cuts the text at its commas: "8,16.5" gives "8", then the rest from index 2. For the last entry
// comma is npos, so the length passed to substr is huge and gets clipped to the end of the text.
// On failure, beats keeps the entries read before the bad one.
bool parseBeatList(const std::string& text, std::vector<double>& beats) {
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        double beat = 0.0;
        if (!parseNumber(text.substr(start, comma - start), beat)) return false;
        beats.push_back(beat);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// "FIRST,COUNT,CORES", three whole numbers.
bool parsePiece(const std::string& text, CaptureOptions& options) {
    long long first = -1, count = 0;
    int cores = 0, used = 0;
    // The %n stores how many characters were read and is not counted in the 3, so comparing it
    // with the length refuses trailing text: "0,10,2x" reads 6 of its 7 characters. The options
    // are written only after all tests pass. Whether the piece fits the range is checked later,
    // once the range and frame rate are known.
    if (std::sscanf(text.c_str(), "%lld,%lld,%d%n", &first, &count, &cores, &used) != 3 ||
        used != static_cast<int>(text.size()) || first < 0 || count < 1 || cores < 1)
        return false;
    options.pieceFirst = first;
    options.pieceCount = count;
    options.pieceCores = cores;
    return true;
}

// Ignores the case of the path but not of the suffix, which must be given in lower case:
// "Show.MP4" ends with ".mp4". The cast to unsigned char is needed because tolower is undefined
// for negative char values.
bool endsWith(const std::string& path, const char* lowerSuffix) {
    const std::string wanted = lowerSuffix;
    if (path.size() < wanted.size()) return false;
    std::string suffix = path.substr(path.size() - wanted.size());
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix == wanted;
}

// Completes a sheet's options: the beats it shows and its frame size. The range defaults to the whole
// show, the step to DefaultSheetEvery.
std::string finishSheet(CaptureOptions& options, bool haveFrom, bool haveTo, bool haveEvery, bool haveSize,
                        double every, double lastBeat) {
    if (!endsWith(options.sheet, ".png")) return "--sheet needs a file name ending in .png, not '" + options.sheet + "'";
    const std::string last = formatBeat(lastBeat);
    // An empty list means --beats was not given, so the sheet is built from a range. Unlike --out,
    // a sheet may leave out either end of it.
    if (options.beats.empty()) {
        if (!haveFrom) options.fromBeat = 0.0;
        if (!haveTo) options.toBeat = lastBeat;
        if (!haveEvery) every = CaptureOptions::DefaultSheetEvery;
        // toBeat may equal lastBeat because the end is excluded; a single beat in the list below
        // must lie before lastBeat.
        if (options.fromBeat < 0.0 || options.toBeat > lastBeat)
            return "the range " + formatBeat(options.fromBeat) + " to " + formatBeat(options.toBeat) +
                   " is outside the show (0 to " + last + ")";
        if (options.fromBeat >= options.toBeat) return "--from must come before --to";
        // Counted before the list is built, so a tiny step cannot run away.
        if ((options.toBeat - options.fromBeat) / every > CaptureOptions::MaxSheetCells)
            return "a sheet holds at most " + std::to_string(CaptureOptions::MaxSheetCells) +
                   " frames; give a larger --every or a shorter range";
        // Each beat is computed from k instead of adding the step repeatedly, so rounding errors
        // don't build up. From 0 to 614 in steps of 8, k = 76 gives 608 and k = 77 gives 616,
        // which stops the loop at 77 frames.
        for (int32_t k = 0;; ++k) {
            const double beat = options.fromBeat + k * every;
            if (beat >= options.toBeat) break;
            options.beats.push_back(beat);
        }
    } else {
        for (double beat : options.beats)
            if (beat < 0.0 || beat >= lastBeat)
                return "beat " + formatBeat(beat) + " is outside the show (0 to " + last + ")";
    }
    // Mainly for listed beats, whose number has not been limited until here.
    if (options.beats.size() > static_cast<size_t>(CaptureOptions::MaxSheetCells))
        return "a sheet holds at most " + std::to_string(CaptureOptions::MaxSheetCells) + " frames, not " +
               std::to_string(options.beats.size());
    // A sheet has its own, smaller default size, so it must be known whether --size was given; the
    // numbers in options alone don't tell.
    if (!haveSize) {
        options.width = CaptureOptions::DefaultSheetWidth;
        options.height = CaptureOptions::DefaultSheetHeight;
    }
    // runCapture renders a sheet's frames SheetSupersample times larger each way, so the cell
    // limit is divided by that factor to keep the rendered side within MaxSide.
    constexpr int32_t MaxCellSide = CaptureOptions::MaxSide / CaptureOptions::SheetSupersample;
    if (options.width > MaxCellSide || options.height > MaxCellSide)
        return "a sheet's frames are at most " + std::to_string(MaxCellSide) + " pixels each way";
    const int32_t cells = static_cast<int32_t>(options.beats.size());
    // The page size depends on the cell size and the number of cells, so both must be final here.
    // The sides are held in 64 bits so that their product can't overflow before it is compared.
    // The shift in the message divides by 1,048,576.
    const int64_t width = ContactSheet::pageWidth(options.width, cells);
    const int64_t height = ContactSheet::pageHeight(options.height, cells);
    if (width * height > CaptureOptions::MaxSheetPixels)
        return "the sheet would be " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than " +
               std::to_string(CaptureOptions::MaxSheetPixels >> 20) + " million; give fewer beats or a smaller --size";
    return "";
}

}  // namespace

// The ending alone decides, without looking at the disk: any other path is taken as a folder. With
// an empty out, as for a sheet, this is false.
bool CaptureOptions::writesVideo() const { return endsWith(out, ".mp4"); }

CaptureOptionsResult parseCaptureOptions(const std::vector<std::string>& args, double lastBeat) {
    CaptureOptionsResult result;
    CaptureOptions& options = result.options;
    bool haveFrom = false, haveTo = false, haveBeats = false, haveEvery = false, haveFps = false, haveSize = false;
    bool haveJobs = false, haveQuality = false;
    double every = 0.0;
    // Returns a copy of the result with the error set. The options in it may be half filled, so a
    // caller has to look at error first.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Ends the parsing at once, skipping later arguments and the rules between options. A bad
        // argument standing before it is still reported as an error.
        if (name == "--help" || name == "-h") {
            options.help = true;
            return result;
        }
        if (name == "--version") {
            options.version = true;
            return result;
        }
        if (name == "--no-antialiasing") {
            options.effects.set(Effect::Antialiasing, false);
            continue;
        }
        const bool takesValue = name == "--from" || name == "--to" || name == "--beats" || name == "--fps" ||
                                name == "--size" || name == "--out" || name == "--sheet" || name == "--every" ||
                                name == "--colours" || name == "--without" || name == "--jobs" ||
                                name == "--quality" || name == "--piece" || name == "--supersampled";
        // Tested before the missing value, so an unknown name at the end of the line is called
        // unknown. The next argument is taken as the value whatever it looks like: "--out --fps"
        // sets out to "--fps".
        if (!takesValue) return fail("unknown option '" + name + "'");
        if (i + 1 >= args.size()) return fail(name + " needs a value");
        const std::string& value = args[++i];
        if (name == "--from") {
            if (!parseNumber(value, options.fromBeat)) return fail("--from needs a beat, not '" + value + "'");
            haveFrom = true;
        } else if (name == "--to") {
            if (!parseNumber(value, options.toBeat)) return fail("--to needs a beat, not '" + value + "'");
            haveTo = true;
        } else if (name == "--beats") {
            // A second --beats replaces the first list instead of adding to it.
            options.beats.clear();
            if (!parseBeatList(value, options.beats))
                return fail("--beats needs beats separated by commas, not '" + value + "'");
            haveBeats = true;
        } else if (name == "--fps") {
            if (!parseInteger(value, 1, CaptureOptions::MaxFps, options.fps))
                return fail("--fps needs a whole number from 1 to " + std::to_string(CaptureOptions::MaxFps) +
                            ", not '" + value + "'");
            haveFps = true;
        } else if (name == "--size") {
            if (!parseSize(value, CaptureOptions::MinSide, CaptureOptions::MaxSide, options.width, options.height))
                return fail("--size needs WIDTHxHEIGHT, each from " + std::to_string(CaptureOptions::MinSide) +
                            " to " + std::to_string(CaptureOptions::MaxSide) + ", not '" + value + "'");
            haveSize = true;
        } else if (name == "--every") {
            // finishSheet divides by this step and counts up with it; with a step of 0 its loop
            // would never reach the end of the range.
            if (!parseNumber(value, every) || every <= 0.0)
                return fail("--every needs a number of beats above 0, not '" + value + "'");
            haveEvery = true;
        } else if (name == "--colours") {
            if (!parseInteger(value, PaletteQuantiser::MinColours, PaletteQuantiser::MaxColours, options.sheetColours))
                return fail("--colours needs a whole number from " + std::to_string(PaletteQuantiser::MinColours) +
                            " to " + std::to_string(PaletteQuantiser::MaxColours) + ", not '" + value + "'");
        } else if (name == "--without") {
            const std::string problem = options.effects.turnOff(value);
            if (!problem.empty()) return fail(problem);
        } else if (name == "--jobs") {
            if (!parseInteger(value, 1, CaptureOptions::MaxJobs, options.jobs))
                return fail("--jobs needs a whole number from 1 to " + std::to_string(CaptureOptions::MaxJobs) +
                            ", not '" + value + "'");
            haveJobs = true;
        } else if (name == "--quality") {
            if (value == "draft") options.quality = VideoQuality::Draft;
            else if (value == "share") options.quality = VideoQuality::Share;
            else if (value == "master") options.quality = VideoQuality::Master;
            else return fail("--quality needs draft, share or master, not '" + value + "'");
            haveQuality = true;
        } else if (name == "--supersampled") {
            if (!parseInteger(value, 1, CaptureOptions::MaxSupersampling, options.effects.supersampling))
                return fail("--supersampled needs a whole number from 1 to " +
                            std::to_string(CaptureOptions::MaxSupersampling) + ", not '" + value + "'");
        } else if (name == "--piece") {
            // Marks this process as one piece of a parallel capture. captureUsage does not list
            // the option.
            if (!parsePiece(value, options)) return fail("--piece needs FIRST,COUNT,CORES, not '" + value + "'");
        } else if (name == "--sheet") {
            if (value.empty()) return fail("--sheet needs a path");
            options.sheet = value;
        } else {
            // Reached by --out because every other name in takesValue has its own branch above. A
            // new option with a value needs both an entry there and a branch here, or its value
            // would land in out.
            if (value.empty()) return fail("--out needs a path");
            options.out = value;
        }
    }

    if (haveBeats && (haveFrom || haveTo)) return fail("give either --from and --to or --beats, not both");
    // An explicit --jobs 1 is allowed with single beats or a sheet, since it asks for no
    // splitting. Refusing the rest here also means that a piece always has a range in the checks
    // below.
    if ((haveJobs && options.jobs > 1) || options.isPiece()) {
        if (haveBeats || options.writesSheet()) return fail("--jobs goes with a --from/--to range");
    }
    if (options.writesSheet()) {
        if (!options.out.empty()) return fail("give either --out or --sheet, not both");
        if (haveBeats && haveEvery) return fail("give either --beats or --every, not both");
        if (haveFps) return fail("--fps is for --out; a sheet shows single frames");
        // Returns before the rules for --out, so a rule meant for both kinds of output must stand
        // above this branch or be repeated in finishSheet.
        result.error = finishSheet(options, haveFrom, haveTo, haveEvery, haveSize, every, lastBeat);
        return result;
    }
    if (haveEvery) return fail("--every goes with --sheet");
    if (options.sheetColours > 0) return fail("--colours goes with --sheet");
    // Without a sheet there is no default range: either --beats or both ends must be given. The
    // inner test only picks the more helpful message when one end is there.
    if (!haveBeats && !(haveFrom && haveTo)) {
        if (haveFrom || haveTo) return fail("--from and --to go together");
        return fail("nothing to render: give --from and --to, or --beats");
    }
    if (options.out.empty()) return fail("missing --out (a folder for PNG frames or a .mp4 file)");

    const std::string last = formatBeat(lastBeat);
    if (haveBeats) {
        if (options.writesVideo()) return fail("a video needs a beat range (--from and --to), not --beats");
        // The show is half open, so a frame at lastBeat itself is refused here, while a range may
        // end on it.
        for (double beat : options.beats)
            if (beat < 0.0 || beat >= lastBeat)
                return fail("beat " + formatBeat(beat) + " is outside the show (0 to " + last + ")");
    } else {
        if (options.fromBeat < 0.0 || options.toBeat > lastBeat)
            return fail("the range " + formatBeat(options.fromBeat) + " to " + formatBeat(options.toBeat) +
                        " is outside the show (0 to " + last + ")");
        if (options.fromBeat >= options.toBeat) return fail("--from must come before --to");
    }
    if (haveQuality && !options.writesVideo()) return fail("--quality is for a video (an --out ending in .mp4)");
    // The sum is the first frame after the piece, so it may equal the frame count: of 300 frames,
    // "200,100,4" is accepted and "201,100,4" refused. It stands after the range checks because
    // the count is worked out from both ends and the frame rate.
    if (options.isPiece() &&
        options.pieceFirst + options.pieceCount >
            FrameSchedule::rangeFrameCount(options.fromBeat, options.toBeat, options.fps))
        return fail("--piece lies outside the range's frames");
    // Applies to videos only; PNG frames may have odd sides. The size is tested after the loop
    // because --out and --size can come in either order.
    if (options.writesVideo() && (options.width % 2 != 0 || options.height % 2 != 0))
        return fail("a video needs an even width and height, not " + std::to_string(options.width) + "x" +
                    std::to_string(options.height));
    return result;
}

// The defaults, limits and show length in this text are typed in by hand and must be changed along
// with the constants they describe. The effect names come from EffectSwitches::nameList() and
// follow it by themselves, but the notes in brackets below them do not.
std::string captureUsage() {
    return "Usage: selvara-capture (--from BEAT --to BEAT | --beats B1,B2,...) --out PATH\n"
           "                       [--fps N] [--size WxH] [--jobs N] [--quality draft|share|master]\n"
           "                       [--without NAME,...] [--no-antialiasing]\n"
           "       selvara-capture --sheet FILE.png [--beats B1,B2,... | [--from BEAT] [--to BEAT] [--every N]]\n"
           "                       [--size WxH] [--colours N] [--without NAME,...] [--no-antialiasing]\n"
           "\n"
           "Renders the show offscreen, frame by frame, at a fixed frame rate. The beat of frame n is\n"
           "start + n * 140 / 60 / fps and every frame advances the show by 1 / fps seconds.\n"
           "\n"
           "  --from BEAT --to BEAT  every frame of the beats [from, to) (the show runs 0 to 614)\n"
           "  --beats B1,B2,...      single frames at these beats\n"
           "  --fps N                frames per second (default 30)\n"
           "  --size WxH             frame size in pixels (default 640x400; 240x150 for a sheet)\n"
           "  --out PATH             PATH ending in .mp4: a video with the soundtrack from the first\n"
           "                         beat, written with the ffmpeg command; anything else: a folder of\n"
           "                         PNG files, frame-000000.png ... for a range, beat-008.000.png ...\n"
           "                         for --beats\n"
           "  --jobs N               a range rendered by N processes side by side, each a piece of it,\n"
           "                         joined into the one folder or video (default: what pays on this\n"
           "                         machine, one process per processor for a long range)\n"
           "  --quality Q            a video's encoding: draft (quick, rough), share (default, a file\n"
           "                         to send) or master (close to the frames, large)\n"
           "  --sheet FILE.png       one picture instead: the frames in a grid of up to 8 columns, each\n"
           "                         labelled with its beat and part; the listed beats, or one frame\n"
           "                         every N beats from --from (default 0) to before --to (default 614)\n"
           "  --every N              beats between a sheet's frames (default 8)\n"
           "  --colours N            a sheet with a palette of N colours (2 to 256): a much smaller file\n"
           "  --without NAME,...     render with these effects off, for comparison; the names are\n"
           "                         " +
           EffectSwitches::nameList() +
           "\n"
           "                         (trails: the point streams of AllIsBlack, LightShow and HexTerrain;\n"
           "                         pins: every pin screen; grain: the film grain)\n"
           "  --no-antialiasing      the same as --without antialiasing\n"
           "  --help                 this text\n"
           "  --version              the version of the tool\n"
           "\n"
           "Needs a display for its OpenGL context (any X server, e.g. xvfb-run) and the data folder\n"
           "beside the executable, or else in ../share/games/selvara/data next to it.\n";
}

}  // namespace selvara
