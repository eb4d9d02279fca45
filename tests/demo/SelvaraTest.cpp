#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "app/KeyCodes.h"
#include "demo/Selvara.h"

using namespace selvara;

namespace {

class ClosingProbe : public Selvara {
public:
    void close() override { ++closeRequests; }
    int closeRequests = 0;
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
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof(executable) - 1), 0);
    std::string folder(executable);
    folder.erase(folder.rfind('/') + 1);
    EXPECT_EQ(Selvara::resolveDataPath(Selvara::Soundtrack), folder + "data/Selvara-Skaldmere.mp3");
}

}  // namespace
