#pragma once
// Which beat each captured frame shows and what its file is called. A range is sampled at a fixed
// frame rate from its first beat: frame n shows beat start + n * 140 / 60 / fps and the range holds
// every frame whose beat lies before its end, so a video of it lasts frameCount / fps seconds. A piece
// of a range (--piece) holds the range's frames from its first on, numbered and timed as in the whole,
// so pieces rendered apart give the very frames of the whole.
#include <cstdint>
#include <string>
#include <vector>

#include "CaptureOptions.h"

namespace selvara {

class FrameSchedule {
public:
    static constexpr double BeatsPerSecond = 140.0 / 60.0;

    explicit FrameSchedule(const CaptureOptions& options);

    int64_t frameCount() const { return count; }
    // The beat of frame n, computed in double precision and handed to the show as a float.
    double beat(int64_t frame) const;
    // Seconds each frame advances the show: 1 / fps.
    float frameTime() const { return static_cast<float>(1.0 / fps); }
    // The index of frame n in the whole range.
    int64_t rangeIndex(int64_t frame) const { return first + frame; }
    // Seconds of the soundtrack where the first frame sits, and how long the frames last.
    double startSeconds() const { return beat(0) / BeatsPerSecond; }
    double durationSeconds() const { return static_cast<double>(count) / fps; }
    // "frame-000042.png" for a range, "beat-008.000.png" for a listed beat.
    std::string fileName(int64_t frame) const;

    // Frames of [fromBeat, toBeat) at fps: the number of n with from + n * step < to.
    static int64_t rangeFrameCount(double fromBeat, double toBeat, int32_t fps);

private:
    double fromBeat = 0.0;
    int32_t fps = 1;
    // The index in the whole range of this schedule's frame 0.
    int64_t first = 0;
    int64_t count = 0;
    std::vector<double> beats;
};

}  // namespace selvara
