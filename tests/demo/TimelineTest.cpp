/*
 * Checks the timeline with parts that draw nothing and only write their calls into a journal.
 * Tests register parts with a beat range, run loadParts or renderParts, and compare the journal
 * with the exact sequence of calls expected. The timeline is shared by the whole process, so the
 * fixture empties it after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/Timeline.h"

using namespace selvara;

namespace {
// Kept outside the parts, because calls and destructions must still be readable after the timeline
// has released them.
struct Journal {
    std::vector<std::string> calls;
    int destroyed = 0;
};

class RecordingPart : public Part {
public:
    RecordingPart(std::string name, Journal& journal, bool loads = true)
        : name(std::move(name)), journal(journal), loads(loads) {}
    ~RecordingPart() override { ++journal.destroyed; }
    bool load() override {
        journal.calls.push_back(name + ".load");
        return loads;
    }
    void unload() override { journal.calls.push_back(name + ".unload"); }
    void update(float, float) override { journal.calls.push_back(name + ".update"); }
    void render(greyfern::Device&, float, float) override { journal.calls.push_back(name + ".render"); }

private:
    std::string name;
    Journal& journal;
    bool loads;
};

// Supplies a reference to pass through renderParts without creating a device. There is no Device
// at that address, so a part used in these tests may not touch its device argument.
greyfern::Device& noDevice() { return *reinterpret_cast<greyfern::Device*>(alignof(std::max_align_t)); }

class TimelineTest : public ::testing::Test {
protected:
    // Must run while the journal member still exists, since unloading and destroying a part both
    // write to it.
    void TearDown() override { unloadParts(); }
    void add(const char* name, float start, float end, bool loads = true) {
        registerPart(name, greyfern::Ref<Part>(new RecordingPart(name, journal, loads)), start, end);
    }
    // Clears the journal first, so the returned calls belong to this one beat.
    std::vector<std::string> renderAt(float beat, bool expectRunning) {
        journal.calls.clear();
        EXPECT_EQ(renderParts(noDevice(), beat, 0.016f), expectRunning) << "beat " << beat;
        return journal.calls;
    }
    Journal journal;
};
}  // namespace

TEST_F(TimelineTest, BeatSelectsTheOwningPartByHalfOpenRange) {
    add("A", 0, 128);
    add("B", 128, 614);
    using Calls = std::vector<std::string>;
    // Before the first part nothing is drawn, but the show still counts as running. It ends once
    // the last end beat is reached, so 614 itself gives false.
    EXPECT_EQ(renderAt(-0.001f, true), Calls{});
    EXPECT_EQ(renderAt(0.0f, true), (Calls{"A.update", "A.render"}));
    EXPECT_EQ(renderAt(127.999f, true), (Calls{"A.update", "A.render"}));
    EXPECT_EQ(renderAt(128.0f, true), (Calls{"B.update", "B.render"}));
    EXPECT_EQ(renderAt(614.0f, false), Calls{});
    EXPECT_EQ(renderAt(1000.0f, false), Calls{});
}

TEST_F(TimelineTest, OverlappingPartsAreBothDrawnInRegistrationOrder) {
    add("A", 0, 10);
    add("B", 5, 20);
    EXPECT_EQ(renderAt(7.0f, true), (std::vector<std::string>{"A.update", "A.render", "B.update", "B.render"}));
}

TEST_F(TimelineTest, EmptyTimelineLoadsAndEndsAtOnce) {
    EXPECT_TRUE(loadParts());
    // Without parts the end lies at beat 0: that beat is already over, while a negative one still
    // counts as running.
    EXPECT_FALSE(renderParts(noDevice(), 0.0f, 0.0f));
    EXPECT_TRUE(renderParts(noDevice(), -1.0f, 0.0f));
    unloadParts();
    EXPECT_TRUE(registeredParts().empty());
}

TEST_F(TimelineTest, FailedLoadStopsLoadingButUnloadReleasesEveryPart) {
    add("A", 0, 1);
    add("B", 1, 2, false);
    add("C", 2, 3);
    EXPECT_FALSE(loadParts());
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"A.load", "B.load"}));
    journal.calls.clear();
    unloadParts();
    // C was never loaded and B failed to load, yet both are unloaded. A part's unload must
    // therefore cope with resources that were never created.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"A.unload", "B.unload", "C.unload"}));
    EXPECT_EQ(journal.destroyed, 3);
    EXPECT_TRUE(registeredParts().empty());
}

TEST_F(TimelineTest, EntryKeepsItsOwnReference) {
    greyfern::Ref<Part> part(new RecordingPart("A", journal));
    registerPart("A", part, 0, 1);
    // One reference is held here and one by the timeline entry, so dropping this one leaves the
    // part alive until unloadParts.
    EXPECT_EQ(part->referenceCount(), 2);
    part = nullptr;
    EXPECT_EQ(journal.destroyed, 0);
    unloadParts();
    EXPECT_EQ(journal.destroyed, 1);
}

TEST(TimelineDeathTest, InvalidRegistrationStopsTheProgram) {
    Journal journal;
    // The statement runs in a child process, so the parent's timeline stays empty. A range from 5
    // to 5 holds no beat, because the end is exclusive.
    EXPECT_DEATH(registerPart("X", greyfern::Ref<Part>(new RecordingPart("X", journal)), 5, 5), "startBeat");
    EXPECT_DEATH(registerPart("X", nullptr, 0, 1), "part");
}
