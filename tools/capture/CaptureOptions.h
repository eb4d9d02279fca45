#pragma once
// The command line of selvara-capture, parsed into what to render: either a beat range rendered at a
// fixed frame rate or a list of single beats, the frame size, the frame rate and where the frames go;
// or a storyboard sheet, whose beats (listed, or every N beats over a range) arrive here as the list.
// Parsing never touches the file system; every option is checked here so that a bad command line
// ends the tool before the show is loaded.
#include <cstdint>
#include <string>
#include <vector>

#include "render/EffectSwitches.h"

namespace selvara {

// How hard the video encoder works for how close a picture: a quick look, a file a person can send,
// a master to keep.
enum class VideoQuality { Draft, Share, Master };

struct CaptureOptions {
    static constexpr int32_t DefaultFps = 30;
    static constexpr int32_t DefaultWidth = 640;
    static constexpr int32_t DefaultHeight = 400;
    static constexpr int32_t MaxFps = 240;
    static constexpr int32_t MinSide = 16;
    static constexpr int32_t MaxSide = 8192;
    // A sheet shows the whole show, one frame every 8 beats, in small frames unless told otherwise.
    static constexpr double DefaultSheetEvery = 8.0;
    static constexpr int32_t DefaultSheetWidth = 240;
    static constexpr int32_t DefaultSheetHeight = 150;
    // A sheet's frames are rendered at this many times their size each way and shrunk, so thin lines
    // and sparks survive in small cells as they would to the eye.
    static constexpr int32_t SheetSupersample = 2;
    // A sheet is held in memory whole.
    static constexpr int32_t MaxSheetCells = 1024;
    static constexpr int64_t MaxSheetPixels = 64 << 20;
    static constexpr int32_t MaxJobs = 64;
    // `--supersampled N` (not in --help; for measuring): the frames are references that will be shrunk
    // N times each way, so the effect images are made at the shrunk size (EffectSwitches::supersampling).
    static constexpr int32_t MaxSupersampling = 8;

    bool help = false;
    bool version = false;
    // A range [fromBeat, toBeat) when beats is empty, otherwise exactly these beats in this order.
    double fromBeat = 0.0;
    double toBeat = 0.0;
    std::vector<double> beats;
    int32_t fps = DefaultFps;
    int32_t width = DefaultWidth;
    int32_t height = DefaultHeight;
    std::string out;
    // A .png file for one sheet of the listed beats instead of --out.
    std::string sheet;
    // Colours of the sheet's palette; 0 keeps full RGB.
    int32_t sheetColours = 0;
    // The effects --without and --no-antialiasing turned off.
    EffectSwitches effects;
    // Processes rendering a range side by side; 0 lets the capture choose for the machine.
    int32_t jobs = 0;
    VideoQuality quality = VideoQuality::Share;
    // One piece of a range split by --jobs: frames [pieceFirst, pieceFirst + pieceCount) of the
    // whole range's schedule, with pieceCores processors; pieceFirst < 0 when this is the whole.
    int64_t pieceFirst = -1;
    int64_t pieceCount = 0;
    int32_t pieceCores = 0;

    bool isRange() const { return beats.empty(); }
    bool writesSheet() const { return !sheet.empty(); }
    bool isPiece() const { return pieceFirst >= 0; }
    // A path ending in ".mp4" (any case) is a video; anything else is a folder of PNG files.
    bool writesVideo() const;
};

struct CaptureOptionsResult {
    CaptureOptions options;
    // Empty when the command line is good; otherwise one line saying what is wrong.
    std::string error;
};

// args excludes the program name. lastBeat is where the show ends: every beat must lie before it.
CaptureOptionsResult parseCaptureOptions(const std::vector<std::string>& args, double lastBeat);

// The text of --help.
std::string captureUsage();

}  // namespace selvara
