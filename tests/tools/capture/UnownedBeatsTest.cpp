/*
 * Table tests for the arithmetic behind the capture's black-stretch warning. unownedSpans takes
 * the beat ranges that parts claim, in any order, and returns the gaps left between 0 and the last
 * beat. unownedBeatsWarning then sets those gaps against the beats of a FrameSchedule and words
 * one sentence, or none. No show is loaded, so the numbers below are the whole input.
 */
#include "UnownedBeats.h"

#include <gtest/gtest.h>

namespace selvara {
namespace {

constexpr double LastBeat = 614.0;

CaptureOptions range(double from, double to) {
    CaptureOptions options;
    options.fromBeat = from;
    options.toBeat = to;
    options.fps = 30;
    return options;
}

CaptureOptions listed(std::vector<double> beats) {
    CaptureOptions options;
    options.beats = std::move(beats);
    return options;
}

TEST(UnownedBeats, GapsBetweenAndAroundTheRegisteredParts) {
    struct Case {
        const char* what;
        std::vector<BeatSpan> owned;
        std::vector<std::pair<double, double>> gaps;
    };
    // Claims may overlap and come unsorted: 0-128 and 100-200 join into 0-200, which with 562-614
    // leaves only 200-562. A claim past the last beat, such as 0-700, yields no gap.
    const Case cases[] = {
        {"nothing registered", {}, {{0, 614}}},
        {"the first and the last part", {{0, 128}, {562, 614}}, {{128, 562}}},
        {"every part", {{0, 128}, {128, 224}, {224, 354}, {354, 434}, {434, 498}, {498, 562}, {562, 614}}, {}},
        {"registered out of order, overlapping", {{562, 614}, {100, 200}, {0, 128}}, {{200, 562}}},
        {"a late start and an early end", {{10, 20}, {30, 600}}, {{0, 10}, {20, 30}, {600, 614}}},
        {"a part running past the end", {{0, 700}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<BeatSpan> gaps = unownedSpans(c.owned, LastBeat);
        ASSERT_EQ(gaps.size(), c.gaps.size());
        for (size_t i = 0; i < gaps.size(); ++i) {
            EXPECT_EQ(gaps[i].start, c.gaps[i].first);
            EXPECT_EQ(gaps[i].end, c.gaps[i].second);
        }
    }
}

TEST(UnownedBeats, TheWarningNamesOnlyTheGapsTheCaptureReaches) {
    const std::vector<BeatSpan> gaps = unownedSpans({{0, 128}, {224, 354}, {562, 614}}, LastBeat);
    struct Case {
        CaptureOptions options;
        const char* warning;
    };
    // A range excludes its end: 0-128 stays silent although a gap starts at 128, while 100-130
    // reaches it. A touched gap is named whole, so beat 434.5 alone reports 354-562.
    const Case cases[] = {
        {listed({40, 170, 300, 400, 590.25}), "no part owns beats 128-224, 354-562; they render black"},
        {range(100, 130), "no part owns beats 128-224; they render black"},
        {range(0, 128), ""},
        {range(120, 128), ""},
        {listed({40, 300, 600}), ""},
        {listed({434.5}), "no part owns beats 354-562; they render black"},
    };
    for (const Case& c : cases) {
        const FrameSchedule schedule(c.options);
        EXPECT_EQ(unownedBeatsWarning(gaps, schedule), c.warning);
    }
}

}  // namespace
}  // namespace selvara
