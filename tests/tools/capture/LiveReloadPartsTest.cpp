// Every part reloaded alone from its data file and from its scene file, and every program rebuilt
// from its stage files, as a rehearsal reloads them when one is saved: from the same files, every part
// draws the same frame byte for byte, so nothing a part set up at load (uniform values, sampler
// units, vertex arrays, its place on the timeline) is lost in the swap.
#include <unistd.h>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OffscreenShow.h"
#include "demo/LiveReload.h"
#include "demo/PartTable.h"
#include "demo/SharedLists.h"
#include "demo/Selvara.h"
#include "demo/Timeline.h"
#include "demo/parts/Hexagons.h"

namespace selvara {
namespace {

constexpr int32_t Width = 96;
constexpr int32_t Height = 60;
constexpr float FrameTime = 1.0f / 30.0f;

// Renders two frames and reads back the second. The first lies one frame time earlier, 1/30 s at
// 140/60 beats a second or about 0.078 beat, so two calls for the same beat have the same frame
// before them whatever the show drew last.
std::vector<uint8_t> frameAt(OffscreenShow& show, float beat) {
    show.render(beat - 140.0f / 60.0f * FrameTime, FrameTime);
    show.render(beat, FrameTime);
    std::vector<uint8_t> rgb;
    show.readFrame(rgb);
    return rgb;
}

// The pointer is borrowed from the registry entry, so use it before a reload swaps the part;
// afterwards only its address means anything. Null when no entry has the name.
const Part* partNamed(const char* name) {
    for (const PartEntry& entry : registeredParts())
        if (entry.name == name) return entry.part.get();
    return nullptr;
}

// The tests open data by relative path, so this comes before the show opens. A failed ASSERT here
// leaves only this helper, not the calling test.
void enterExecutableDirectory() {
    char* base = SDL_GetBasePath();
    ASSERT_EQ(chdir(base ? base : "."), 0);
    SDL_free(base);
}

// One frame from the middle of each part, in PartTable order, so an index into the result is also
// an index into PartTable. A part from beat 100 to 140 would be drawn at 120.
std::vector<std::vector<uint8_t>> framesOfEveryPart(OffscreenShow& show) {
    std::vector<std::vector<uint8_t>> frames;
    for (const PartInfo& part : PartTable) frames.push_back(frameAt(show, part.startBeat + 0.5f * (part.endBeat - part.startBeat)));
    return frames;
}

TEST(LiveReloadParts, APartReloadedFromItsFilesTakesItsPlaceAndDrawsTheSameFrame) {
    enterExecutableDirectory();
    OffscreenShow show(Width, Height);
    ASSERT_TRUE(show.open()) << show.error();
    LiveReload live;
    live.tell = false;
    for (const PartInfo& part : PartTable) {
        SCOPED_TRACE(part.name);
        const float beat = part.startBeat + 0.5f * (part.endBeat - part.startBeat);
        const std::vector<uint8_t> before = frameAt(show, beat);
        std::vector<const char*> files = {part.dataFile, part.sceneFile};
        if (std::string(part.name) == "Hexagons") files.push_back(HexagonField);
        for (const char* file : files) {
            SCOPED_TRACE(file);
            // Kept only to compare addresses after the reload: a different one shows that a new
            // object took the part's place.
            const Part* old = partNamed(part.name);
            ASSERT_TRUE(live.reloadFile(file));
            EXPECT_FALSE(live.lastFailed()) << live.lastResult();
            EXPECT_EQ(live.lastResult(), std::string(part.name) + " reloaded");
            EXPECT_NE(partNamed(part.name), old);
            const std::vector<uint8_t> after = frameAt(show, beat);
            size_t differing = 0;
            // Counting the bytes lets a failure say how far the frames differ. Each reload is held
            // against the frame from before the first one, so small changes cannot add up unseen.
            for (size_t b = 0; b < before.size() && b < after.size(); ++b) differing += before[b] != after[b];
            EXPECT_EQ(differing, 0u) << differing << " of " << before.size() << " bytes differ";
        }
    }
}

TEST(LiveReloadParts, EveryProgramRebuiltFromItsStagesDrawsEveryPartAsBefore) {
    enterExecutableDirectory();
    OffscreenShow show(Width, Height);
    ASSERT_TRUE(show.open()) << show.error();
    const std::vector<std::vector<uint8_t>> before = framesOfEveryPart(show);
    LiveReload live;
    live.tell = false;
    int reloaded = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("data/shaders")) {
        const std::string path = entry.path().generic_string();
        if (path.find("/include/") != std::string::npos || !entry.is_regular_file()) continue;
        // One stage file may rebuild several programs, so the counter's growth is added: from 7 to
        // 10 counts as three.
        const int32_t count = live.reloadCount();
        if (!live.reloadFile(path)) continue;
        reloaded += live.reloadCount() - count;
        EXPECT_FALSE(live.lastFailed()) << path << ": " << live.lastResult();
    }
    // Without this floor the test would pass even if no file had led to a reload.
    EXPECT_GT(reloaded, 100);
    const std::vector<std::vector<uint8_t>> after = framesOfEveryPart(show);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i] == before[i], true) << PartTable[i].name;
}

// A part's own buffer texture, registered under a name while it loads, comes from the fresh part once
// its file is edited: the edit shows, and the file put back gives the first frame back.
TEST(LiveReloadParts, AnEditedHexagonFieldShowsThroughThePartsOwnRegisteredTexture) {
    enterExecutableDirectory();
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/selvara-live-parts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    fs::create_directories(folder + "/data");
    // Everything but the hexagon file is linked. That one is copied, because writing through a
    // link would change the build's own data. The link targets are absolute, since a relative one
    // would be resolved from the link's folder.
    for (const fs::directory_entry& entry : fs::directory_iterator("data"))
        if (entry.path().filename() != "hexagons.hex")
            fs::create_symlink(fs::absolute(entry.path()), folder + "/data/" + entry.path().filename().string());
    fs::copy_file("data/hexagons.hex", folder + "/data/hexagons.hex");
    ASSERT_EQ(chdir(folder.c_str()), 0);
    Selvara::setDataFolderParent(folder);
    {
        // The inner scope destroys the show and the reloader before their folder is removed.
        OffscreenShow show(Width, Height);
        ASSERT_TRUE(show.open()) << show.error();
        LiveReload live;
        live.tell = false;
        const PartInfo& part = partInfo(PartId::Hexagons);
        const float beat = part.startBeat + 0.5f * (part.endBeat - part.startBeat);
        const std::vector<uint8_t> before = frameAt(show, beat);

        std::ifstream in(HexagonField, std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(in)), {});
        // Every hexagon made like the first.
        std::string edited = original;
        // Records start at byte 4, and the loop starts at the second. With 20-byte records the
        // first fills bytes 4 to 23 and copying begins at 24. The length stays the same, and an
        // incomplete record at the end is left alone.
        for (size_t at = 4 + Hexagons::HexagonRecordSize; at + Hexagons::HexagonRecordSize <= edited.size();
             at += Hexagons::HexagonRecordSize)
            edited.replace(at, Hexagons::HexagonRecordSize, original, 4, Hexagons::HexagonRecordSize);
        // The temporary stream closes at the end of the statement, so the whole file is written
        // before the reload reads it.
        std::ofstream(HexagonField, std::ios::binary | std::ios::trunc) << edited;
        ASSERT_TRUE(live.reloadFile(HexagonField));
        EXPECT_FALSE(live.lastFailed()) << live.lastResult();
        EXPECT_NE(frameAt(show, beat), before);

        std::ofstream(HexagonField, std::ios::binary | std::ios::trunc) << original;
        ASSERT_TRUE(live.reloadFile(HexagonField));
        EXPECT_EQ(frameAt(show, beat) == before, true);
    }
    // The data folder and the working directory belong to the whole process, so both are set back
    // for the tests that follow.
    Selvara::setDataFolderParent("");
    enterExecutableDirectory();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace selvara
