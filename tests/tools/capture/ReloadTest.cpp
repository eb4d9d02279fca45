// The show loaded twice in one process: whatever the first load leaves behind after its unload (a
// static, a cached GL name or location, a registry entry, a device's remembered state) must not
// change what the second load draws. One frame of every part from each load, byte for byte.
#include "support/ExecutableDirectory.h"
#include <unistd.h>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "OffscreenShow.h"
#include "demo/PartTable.h"

namespace selvara {
namespace {

constexpr int32_t Width = 96;
constexpr int32_t Height = 60;
constexpr float FrameTime = 1.0f / 30.0f;

using test::executableDirectory;

// One frame from the middle of every part, each after a lead-in frame, as a capture draws them.
std::vector<std::vector<uint8_t>> framesOfEveryPart(std::string& error) {
    OffscreenShow show(Width, Height);
    if (!show.open()) {
        error = show.error();
        return {};
    }
    std::vector<std::vector<uint8_t>> frames;
    for (const PartInfo& part : PartTable) {
        const float beat = part.startBeat + 0.5f * (part.endBeat - part.startBeat);
        show.render(beat - 140.0f / 60.0f * FrameTime, FrameTime);
        show.render(beat, FrameTime);
        show.readFrame(frames.emplace_back());
    }
    return frames;
}

TEST(Reload, ASecondLoadInTheSameProcessDrawsEveryPartAsTheFirst) {
    ASSERT_EQ(chdir(executableDirectory().c_str()), 0);
    std::string error;
    const std::vector<std::vector<uint8_t>> first = framesOfEveryPart(error);
    ASSERT_EQ(error, "");
    const std::vector<std::vector<uint8_t>> second = framesOfEveryPart(error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(first.size(), PartTable.size());
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        size_t lit = 0, differing = 0;
        for (size_t b = 0; b < first[i].size(); ++b) {
            lit += first[i][b] > 24;
            differing += first[i][b] != second[i][b];
        }
        EXPECT_GT(lit, 0u) << PartTable[i].name << " is black on the first load";
        EXPECT_EQ(differing, 0u) << PartTable[i].name << ": " << differing << " of " << first[i].size()
                                 << " bytes differ on the second load";
    }
}

}  // namespace
}  // namespace selvara
