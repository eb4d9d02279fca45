#pragma once
// A video file written by the `ffmpeg` command: raw RGB frames go down a pipe into its standard input,
// the soundtrack is read by ffmpeg itself from the given second on, cut to the length of the frames,
// and both end up in one file (H.264 and AAC for .mp4). Every path travels as one argument of its own,
// marked as a plain file, so no shell and no ffmpeg protocol name ever sees it.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CaptureOptions.h"

namespace selvara {

// The x264 preset and constant quality of each choice.
struct X264Choice {
    const char* preset;
    int32_t crf;
};
X264Choice x264Choice(VideoQuality quality);

struct VideoSettings {
    std::string outPath;
    // Empty for a video without sound (a piece of a range, joined and given its sound later).
    std::string soundtrackPath;
    VideoQuality quality = VideoQuality::Share;
    // Encoder threads; 0 lets the encoder choose.
    int32_t threads = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t fps = 30;
    // Where in the soundtrack the first frame sits and how long the frames last, in seconds.
    double audioStart = 0.0;
    double duration = 0.0;
};

class VideoEncoder {
public:
    VideoEncoder() = default;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    // An encoder still running is stopped and its output left unfinished.
    ~VideoEncoder();

    // The full path of program found through PATH, or empty.
    static std::string findProgram(const std::string& program);
    // The argument list ffmpeg is started with (program name first).
    static std::vector<std::string> arguments(const VideoSettings& settings);

    // Starts ffmpeg. False with a reason in error().
    bool open(const VideoSettings& settings);
    // One frame of width * height * 3 bytes, top row first. False once ffmpeg stopped taking frames.
    bool write(const std::vector<uint8_t>& rgb);
    // Ends the input and waits for ffmpeg; false when it failed.
    bool finish();

    const std::string& error() const { return failure; }

private:
    pid_t child = -1;
    int input = -1;
    std::string failure;
};

}  // namespace selvara
