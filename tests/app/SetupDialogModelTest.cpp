/*
 * Drives the setup dialog's model without any dialog on screen. A model is built from a settings
 * record and a list of display modes, its choices are changed through the setters, and run()
 * writes them back into a record. The tests check which modes and sample counts are offered, what
 * is selected at first, how the check boxes affect each other, and what run() changes or leaves
 * alone.
 */
#include <gtest/gtest.h>

#include "app/SetupDialogModel.h"

using namespace greyfern;

namespace {

// The starting record of each test. Its 1280 x 800 decides which resolution is selected, and full
// screen is on; always on top, colour depth and sample count keep their defaults.
ApplicationSettings preset() {
    ApplicationSettings settings;
    settings.title = "Selvara / Tollemark at 1891";
    settings.width = 1280;
    settings.height = 800;
    settings.fullscreen = true;
    settings.vsync = true;
    return settings;
}

std::vector<std::string> itemsFor(const std::vector<DisplayMode>& modes) {
    return SetupDialogModel(preset(), modes).resolutionItems;
}

// Wide is not a simple minimum ratio: 1360 x 768 (about 1.771) is dropped, while 1680 x 1050 (1.6)
// and 1366 x 768 (about 1.779) stay. 640 x 360 is 16:9 but too low. The list keeps the order of
// the modes, unsorted.
TEST(SetupDialogModelTest, ListsOnlyWideModesOfAtLeast640By400) {
    const std::vector<DisplayMode> modes = {
        {1920, 1080, 32}, {1366, 768, 32}, {1360, 768, 32}, {1280, 800, 32}, {1024, 768, 32},
        {800, 600, 32},   {640, 400, 32},  {640, 360, 32},  {1680, 1050, 32}, {320, 200, 32},
    };
    EXPECT_EQ(itemsFor(modes), (std::vector<std::string>{"1920 * 1080", "1366 * 768", "1280 * 800", "640 * 400",
                                                         "1680 * 1050"}));
}

TEST(SetupDialogModelTest, ListsOnlyTheRecordsColourDepth) {
    EXPECT_EQ(itemsFor({{1920, 1080, 16}, {1280, 800, 32}, {1440, 900, 24}}),
              std::vector<std::string>{"1280 * 800"});
}

TEST(SetupDialogModelTest, DropsOnlyConsecutiveRepeats) {
    // The same size at three refresh rates, then another size, then the first again.
    const std::vector<DisplayMode> modes = {
        {1280, 800, 32}, {1280, 800, 32}, {1280, 800, 32}, {1920, 1080, 32}, {1920, 1080, 32}, {1280, 800, 32},
    };
    const SetupDialogModel model(preset(), modes);
    EXPECT_EQ(model.resolutionItems, (std::vector<std::string>{"1280 * 800", "1920 * 1080", "1280 * 800"}));
    // Every matching entry is selected in turn; the last one stays.
    EXPECT_EQ(model.selectedResolution, 2);
}

TEST(SetupDialogModelTest, HoldsAtMost4096Modes) {
    std::vector<DisplayMode> modes;
    // Alternates 1280 x 800 with 1920 x 1080, so no two neighbours are equal and dropping repeats
    // cannot shorten the list; only the limit brings 5000 down to 4096.
    for (int i = 0; i < 5000; ++i) modes.push_back({1280 + (i % 2) * 640, 800 + (i % 2) * 280, 32});
    EXPECT_EQ(SetupDialogModel(preset(), modes).modes.size(), SetupDialogModel::MaxModes);
}

TEST(SetupDialogModelTest, RunKeepsTheSelectedPresetSizeAndWritesTheChoices) {
    ApplicationSettings record = preset();
    SetupDialogModel model(record, {{1920, 1080, 32}, {1280, 800, 32}});
    EXPECT_EQ(model.selectedResolution, 1);
    model.run(record);
    EXPECT_EQ(record, preset()) << "nothing changed in the dialog";

    model.selectResolution(0);
    // Full screen goes off first, because the always on top box is greyed while it is on.
    model.setFullscreen(false);
    model.setAlwaysOnTop(true);
    model.setVsync(false);
    model.run(record);
    EXPECT_EQ(record.width, 1920);
    EXPECT_EQ(record.height, 1080);
    EXPECT_FALSE(record.fullscreen);
    EXPECT_TRUE(record.alwaysOnTop);
    EXPECT_FALSE(record.vsync);
    // The sample choice was never touched, so the preset's single sample comes back.
    EXPECT_EQ(record.samples, 1);
    EXPECT_EQ(record.title, preset().title);
}

TEST(SetupDialogModelTest, RunWithoutASelectionKeepsThePresetSize) {
    // Two ways to have no selection: no modes at all, and a list without the preset's size.
    for (const std::vector<DisplayMode>& modes : {std::vector<DisplayMode>{}, std::vector<DisplayMode>{{1920, 1080, 32}}}) {
        ApplicationSettings record = preset();
        const SetupDialogModel model(record, modes);
        EXPECT_EQ(model.selectedResolution, -1);
        model.run(record);
        EXPECT_EQ(record.width, 1280);
        EXPECT_EQ(record.height, 800);
    }
}

TEST(SetupDialogModelTest, FullscreenGreysAlwaysOnTop) {
    ApplicationSettings record = preset();
    record.alwaysOnTop = true;
    SetupDialogModel model(record, {});
    // Both flags preset: a checked, greyed box.
    EXPECT_TRUE(model.fullscreenChecked);
    EXPECT_TRUE(model.alwaysOnTopChecked);
    EXPECT_FALSE(model.alwaysOnTopEnabled);

    model.setFullscreen(false);
    EXPECT_TRUE(model.alwaysOnTopEnabled);
    EXPECT_TRUE(model.alwaysOnTopChecked) << "leaving full screen keeps the check mark";

    // Switching full screen on through the setter clears the mark, whereas a model built from a
    // record with both flags keeps it.
    model.setFullscreen(true);
    EXPECT_FALSE(model.alwaysOnTopEnabled);
    EXPECT_FALSE(model.alwaysOnTopChecked);

    model.setFullscreen(false);
    EXPECT_TRUE(model.alwaysOnTopEnabled);
    EXPECT_FALSE(model.alwaysOnTopChecked) << "the cleared mark is not restored";

    // The record still has alwaysOnTop set: the setters above changed the model alone, and run()
    // was not called.
    record.fullscreen = false;
    const SetupDialogModel windowed(record, {});
    EXPECT_TRUE(windowed.alwaysOnTopEnabled);
    EXPECT_TRUE(windowed.alwaysOnTopChecked);
}

TEST(SetupDialogModelTest, SampleListOffersOneToEightAndIsDisabledForOneSample) {
    ApplicationSettings record = preset();
    const SetupDialogModel single(record, {});
    EXPECT_EQ(single.sampleItems, (std::vector<std::string>{"1x", "2x", "4x", "8x"}));
    EXPECT_EQ(single.selectedSamples, 0);
    EXPECT_FALSE(single.samplesEnabled);

    record.samples = 4;
    SetupDialogModel multi(record, {});
    // The selection is an index into sampleItems, where index n stands for 2^n samples: 4 samples
    // are index 2, and index 3 below gives 8.
    EXPECT_EQ(multi.selectedSamples, 2);
    EXPECT_TRUE(multi.samplesEnabled);
    multi.selectSamples(3);
    multi.run(record);
    EXPECT_EQ(record.samples, 8);
    // The record holds 8 from the run before, so an unchanged 8 shows that -1 writes nothing.
    multi.selectSamples(-1);
    multi.run(record);
    EXPECT_EQ(record.samples, 8) << "no selection keeps the count";
}

}  // namespace
