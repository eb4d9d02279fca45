// The timing sheet: the sections tile the show, lookups agree with the ranges, and the event lists
// are ordered and inside the show.
#include <gtest/gtest.h>

#include "timing/TimingSheet.h"

namespace selvara::timing {
namespace {

// The end of one section is carried into the check of the next, so a gap or an overlap fails at
// the later section. The comparison is exact, not within a tolerance.
TEST(TimingSheetTest, SectionsTileTheShowInOrder) {
    double expected = 0.0;
    for (const Section& section : Sections) {
        EXPECT_EQ(section.beats.start, expected) << section.name;
        EXPECT_GT(section.beats.end, section.beats.start);
        expected = section.beats.end;
    }
    EXPECT_EQ(expected, EndBeat);
    // Both figures fit 140 beats a minute: 614 beats * 60 / 140 = 263.142857 s, and 30 s * 140 /
    // 60 = 70 beats.
    EXPECT_NEAR(secondsAt(EndBeat), 263.142857, 1e-5);
    EXPECT_NEAR(beatAt(30.0), 70.0, 1e-9);
}

TEST(TimingSheetTest, SectionLookupUsesHalfOpenRanges) {
    struct Case {
        double beat;
        int section;
    };
    // A start beat belongs to the section it opens, so 353.99 gives 2 and 354 gives 3. Beats
    // before 0 and from 614 on give -1.
    for (Case c : {Case{-0.01, -1}, Case{0, 0}, Case{127.999, 0}, Case{128, 1}, Case{353.99, 2}, Case{354, 3},
                   Case{434, 4}, Case{498, 5}, Case{561.99, 5}, Case{562, 6}, Case{613.99, 6}, Case{614, -1}})
        EXPECT_EQ(sectionIndexAt(c.beat), c.section) << c.beat;
}

TEST(TimingSheetTest, BoxPatternStepsEveryHalfBeatAndRepeatsEveryEightBeats) {
    struct Case {
        double beat;
        int box;
    };
    // Beat 289.25 keeps the value of the step begun at 289. Beat 319.99 lies 7.99 beats into its
    // repeat, in the same last half-beat step as 295.5, so both give 4.
    for (Case c : {Case{287.99, -1}, Case{288, 0}, Case{288.5, 1}, Case{289, 2}, Case{289.25, 2}, Case{293.5, 6},
                   Case{295.5, 4}, Case{296, 0}, Case{319.99, 4}, Case{320, -1}})
        EXPECT_EQ(boxPatternValueAt(c.beat), c.box) << c.beat;
}

// The beats are written out as numbers, so moving one of these events in the sheet fails here
// until the test is changed with it.
TEST(TimingSheetTest, NamedEventsSitWhereThePicturesHaveThem) {
    EXPECT_EQ(event("drop").beats.start, 32);
    EXPECT_EQ(event("spheres").beats.start, 192);
    EXPECT_EQ(event("boxPattern").beats.start, 288);
    EXPECT_EQ(event("boxPattern").beats.end, 320);
    EXPECT_EQ(event("riser").beats.start, 366);
    EXPECT_EQ(event("riser").beats.end, 372.5);
    EXPECT_EQ(event("break").beats.start, 394);
    EXPECT_EQ(event("break").beats.end, 401);
    EXPECT_EQ(event("pinScreen").beats.start, 530);
}

TEST(TimingSheetTest, AccentsAreSortedUniqueAndMarkEverySectionStart) {
    auto list = accents();
    ASSERT_FALSE(list.empty());
    // Strictly rising beats rule out two accents on one beat, so a section start must hold its
    // full strength in a single entry.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].beat, list[i].beat);
    for (const Accent& a : list) {
        EXPECT_GT(a.strength, 0.0f);
        EXPECT_LE(a.strength, 1.0f);
    }
    for (const Section& section : Sections) {
        bool found = false;
        for (const Accent& a : list) found |= a.beat == section.beats.start && a.strength == 1.0f;
        EXPECT_TRUE(found) << section.name;
    }
}

TEST(TimingSheetTest, SpanListsAreOrderedAndInsideTheShow) {
    // The braced list compiles only while fills() and breaks() return the same type.
    for (auto list : {fills(), breaks()}) {
        ASSERT_FALSE(list.empty());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_LT(list[i].start, list[i].end);
            EXPECT_GE(list[i].start, 0.0);
            EXPECT_LE(list[i].end, EndBeat);
            if (i > 0) {
                // Equality is allowed: a span may begin on the very beat where the one before it
                // ends.
                EXPECT_LE(list[i - 1].end, list[i].start);
            }
        }
    }
}

TEST(TimingSheetTest, BellStrikesFallOnBarsOfTheBellSection) {
    auto strikes = bellStrikes();
    ASSERT_FALSE(strikes.empty());
    EXPECT_EQ(strikes.front().beat, 128);
    int inBells = 0;
    for (const Accent& strike : strikes) {
        // Strikes outside the bells event skip the bar check and the count, but the last strike
        // must still come before the end of the show.
        if (!event("bells").beats.contains(strike.beat)) continue;
        EXPECT_EQ(static_cast<int>(strike.beat) % BeatsPerBar, 0) << strike.beat;
        ++inBells;
    }
    EXPECT_EQ(inBells, 24);
    EXPECT_LT(strikes.back().beat, EndBeat);
}

}  // namespace
}  // namespace selvara::timing
