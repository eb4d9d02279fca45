/*
 * Sweeps the owned spans in order of their start to find the beats between them, then words a
 * warning about the gaps that captured frames fall into.
 */
#include "UnownedBeats.h"

#include <algorithm>
#include <cstdio>

namespace selvara {

std::vector<BeatSpan> unownedSpans(const std::vector<BeatSpan>& owned, double lastBeat) {
    std::vector<BeatSpan> sorted = owned;
    std::sort(sorted.begin(), sorted.end(), [](const BeatSpan& a, const BeatSpan& b) { return a.start < b.start; });
    std::vector<BeatSpan> gaps;
    double covered = 0.0;
    for (const BeatSpan& span : sorted) {
        if (span.start > covered) gaps.push_back({covered, std::min(span.start, lastBeat)});
        // Owned 0-16, 8-12 and 20-32 with lastBeat 40 leave 16-20 and 32-40. The maximum keeps the
        // nested 8-12 from pulling covered back.
        covered = std::max(covered, span.end);
        if (covered >= lastBeat) break;
    }
    if (covered < lastBeat) gaps.push_back({covered, lastBeat});
    // A lastBeat of zero or less can produce an empty or reversed gap.
    gaps.erase(std::remove_if(gaps.begin(), gaps.end(), [](const BeatSpan& g) { return !(g.end > g.start); }),
               gaps.end());
    return gaps;
}

std::string unownedBeatsWarning(const std::vector<BeatSpan>& unowned, const FrameSchedule& schedule) {
    std::string named;
    for (const BeatSpan& span : unowned) {
        bool captured = false;
        // A gap that lies between two captured beats spoils no frame and is not named.
        for (int64_t n = 0; n < schedule.frameCount() && !captured; ++n)
            captured = schedule.beat(n) >= span.start && schedule.beat(n) < span.end;
        if (!captured) continue;
        char text[64];
        std::snprintf(text, sizeof text, "%s%g-%g", named.empty() ? "" : ", ", span.start, span.end);
        named += text;
    }
    if (named.empty()) return {};
    return "no part owns beats " + named + "; they render black";
}

}  // namespace selvara
