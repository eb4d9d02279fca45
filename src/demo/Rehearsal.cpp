/*
 * Finds the part that owns a beat and works out where rehearsal jumps land.
 */
#include "demo/Rehearsal.h"

#include <algorithm>

#include "demo/PartTable.h"

namespace selvara {

int32_t partAt(float beat) {
    // Ranges exclude their end, so beat 128 belongs to Churchbells and beat 614 to no part.
    for (int32_t i = 0; i < PartCount; ++i)
        if (PartTable[size_t(i)].startBeat <= beat && beat < PartTable[size_t(i)].endBeat) return i;
    return -1;
}

float partStepTarget(float beat, int32_t direction) {
    const int32_t current = partAt(std::max(beat, 0.0f));
    if (current < 0) return beat;
    if (direction > 0) return current + 1 < PartCount ? PartTable[size_t(current) + 1].startBeat : beat;
    const float start = PartTable[size_t(current)].startBeat;
    // Less than RehearsalPartGrace beats into SpikeRoom, which starts at 224, a step back leads to
    // 128; from there on it leads to 224.
    if (beat - start >= RehearsalPartGrace || current == 0) return start;
    return PartTable[size_t(current) - 1].startBeat;
}

float seekTarget(float target, float lastBeat) { return std::clamp(target, 0.0f, lastBeat); }

}  // namespace selvara
