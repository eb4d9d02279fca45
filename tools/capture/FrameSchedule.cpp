/*
 * Turns capture options into a frame count and maps each local frame index to a beat and a file
 * name. Listed beats are looked up directly; range frames are computed from `fromBeat` and
 * `first`, the offset that lets a piece continue the whole range's numbering.
 */
#include "FrameSchedule.h"

#include <cmath>
#include <cstdio>

namespace selvara {

FrameSchedule::FrameSchedule(const CaptureOptions& options) : fromBeat(options.fromBeat), fps(options.fps), beats(options.beats) {
    count = options.isRange() ? rangeFrameCount(options.fromBeat, options.toBeat, options.fps)
                              : static_cast<int64_t>(beats.size());
    if (options.isRange() && options.isPiece()) {
        first = options.pieceFirst;
        count = options.pieceCount;
    }
}

int64_t FrameSchedule::rangeFrameCount(double fromBeat, double toBeat, int32_t fps) {
    if (!(toBeat > fromBeat) || fps <= 0) return 0;
    auto beatOf = [&](int64_t n) { return fromBeat + static_cast<double>(n) * 140.0 / 60.0 / fps; };
    // From beat 0 to 7 at 30 fps this gives 7 * 60 * 30 / 140 = 90 frames, numbered 0 to 89, since
    // frame 90 would fall on beat 7 itself.
    int64_t n = static_cast<int64_t>(std::ceil((toBeat - fromBeat) * 60.0 * fps / 140.0));
    // The division may land a hair off a whole number; the frame's own beat decides.
    while (n > 0 && beatOf(n - 1) >= toBeat) --n;
    while (beatOf(n) < toBeat) ++n;
    return n;
}

double FrameSchedule::beat(int64_t frame) const {
    if (!beats.empty()) return beats[static_cast<size_t>(frame)];
    return fromBeat + static_cast<double>(first + frame) * 140.0 / 60.0 / fps;
}

std::string FrameSchedule::fileName(int64_t frame) const {
    char name[64];
    if (beats.empty())
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(first + frame));
    else
        std::snprintf(name, sizeof name, "beat-%07.3f.png", beats[static_cast<size_t>(frame)]);
    return name;
}

}  // namespace selvara
