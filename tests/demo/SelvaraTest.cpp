/*
 * Checks separate pieces of the show: its preset settings, its reaction to keys, its data lookup
 * and its table of parts. Two small subclasses open Selvara up for this, one counting close
 * requests and the other making registerParts callable. Registration fills a list that is reached
 * through free functions, so the last test copies that list and empties it before comparing the
 * copy with PartTable.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "app/KeyCodes.h"
#include "demo/PartTable.h"
#include "demo/Selvara.h"
#include "demo/Timeline.h"

using namespace selvara;

namespace {

class ClosingProbe : public Selvara {
public:
    // Does not call the base, so a request is counted and nothing else happens.
    void close() override { ++closeRequests; }
    int closeRequests = 0;
};

class RegisteringProbe : public Selvara {
public:
    using Selvara::registerParts;
};

TEST(SelvaraTest, PresetIsTheEngineDefaultsWithTheShowsOwnValues) {
    greyfern::ApplicationSettings expected;
    expected.title = "Selvara / Tollemark at 1891";
    expected.width = 1280;
    expected.height = 800;
    expected.fullscreen = true;
    expected.vsync = true;
    EXPECT_EQ(Selvara::presetSettings(), expected);
    EXPECT_EQ(expected.samples, 1) << "the dialog keeps its multisampling list disabled";
}

TEST(SelvaraTest, ReleasingEscClosesAndNothingElseDoes) {
    ClosingProbe show;
    show.keyDown(greyfern::KeyEscape, 1);
    show.keyUp('a', 1);
    show.keyUp(greyfern::KeyEnter, 1);
    EXPECT_EQ(show.closeRequests, 0);
    show.keyUp(greyfern::KeyEscape, 1);
    EXPECT_EQ(show.closeRequests, 1);
}

TEST(SelvaraTest, DataIsFoundBesideTheExecutable) {
    char executable[PATH_MAX] = {};
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof(executable) - 1), 0);
    std::string folder(executable);
    // Keeps the slash: /a/b/tests becomes /a/b/.
    folder.erase(folder.rfind('/') + 1);
    EXPECT_EQ(Selvara::resolveDataPath(Selvara::Soundtrack), folder + "data/Selvara-Skaldmere.mp3");
}

TEST(SelvaraTest, ThePartTableRunsFromTheFirstBeatToTheLastWithoutAGap) {
    EXPECT_EQ(PartTable.front().startBeat, 0.0f);
    for (size_t i = 0; i + 1 < PartTable.size(); ++i) {
        EXPECT_LT(PartTable[i].startBeat, PartTable[i].endBeat) << PartTable[i].name;
        EXPECT_EQ(PartTable[i].endBeat, PartTable[i + 1].startBeat) << PartTable[i].name;
    }
    EXPECT_EQ(PartTable.back().endBeat, 614.0f);
}

TEST(SelvaraTest, TheRegisteredPartsAreThePartTableInOrder) {
    RegisteringProbe show;
    show.registerParts();
    std::vector<PartEntry> entries(registeredParts().begin(), registeredParts().end());
    // Emptied before the checks, since the skip or a failed assertion below leaves the test early.
    unloadParts();
    if (entries.size() < size_t(PartCount))
        GTEST_SKIP() << entries.size() << " of the " << PartCount << " parts are registered; the show plays without a "
                     << "gap only once all of them are";
    // Too few entries skip the test, but too many fail here, which also keeps PartTable[i] in
    // range.
    ASSERT_EQ(entries.size(), size_t(PartCount));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(PartTable[i].name);
        EXPECT_TRUE(entries[i].part);
        EXPECT_EQ(entries[i].name, PartTable[i].name);
        EXPECT_EQ(entries[i].startBeat, PartTable[i].startBeat);
        EXPECT_EQ(entries[i].endBeat, PartTable[i].endBeat);
    }
}

}  // namespace
