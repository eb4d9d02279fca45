#pragma once
// The beats of a capture that no registered part draws. The live show closes itself at such a beat;
// a capture renders it black, so it names those stretches once before the first frame instead of
// leaving black frames unexplained.
#include <string>
#include <vector>

#include "FrameSchedule.h"

namespace selvara {

// A half-open stretch of beats [start, end).
struct BeatSpan {
    double start = 0.0;
    double end = 0.0;
};

// The stretches of [0, lastBeat) that none of the owned spans covers, in order.
std::vector<BeatSpan> unownedSpans(const std::vector<BeatSpan>& owned, double lastBeat);

// "no part owns beats 128-562; they render black", naming every unowned span that holds a beat of
// the schedule; empty when a part owns every frame.
std::string unownedBeatsWarning(const std::vector<BeatSpan>& unowned, const FrameSchedule& schedule);

}  // namespace selvara
