/*
 * Turns settings and display modes into the dialog's lists and ticks, and the user's choices back
 * into settings. The constructor fills modes and resolutionItems in step, so one index serves
 * both, and run() uses that index to look up the size. An index of -1 stands for no match and
 * makes run() leave the matching setting alone.
 */
#include "app/SetupDialogModel.h"

#include <cstdio>

namespace greyfern {

bool SetupDialogModel::listable(const DisplayMode& mode, int colorBits) {
    if (mode.width < 640 || mode.height < 400) return false;
    // Integer division lets near shapes through: 1366 * 9 / 16 is 768.375, cut to 768, so 1366 ×
    // 768 counts as 16:9.
    const bool wide = mode.height == mode.width * 9 / 16;
    const bool tall = mode.height == mode.width * 10 / 16;
    return (wide || tall) && mode.bitsPerPixel == colorBits;
}

SetupDialogModel::SetupDialogModel(const ApplicationSettings& record, const std::vector<DisplayMode>& displayModes) {
    for (const DisplayMode& mode : displayModes) {
        if (modes.size() >= MaxModes) break;
        // Filtering comes before the repeat check, so a mode of another depth between two equal
        // sizes does not split them into two items.
        if (!listable(mode, record.colorBits)) continue;
        // The same size at several refresh rates arrives in a row; only such repeats are dropped.
        if (!modes.empty() && modes.back() == std::make_pair(mode.width, mode.height)) continue;
        modes.emplace_back(mode.width, mode.height);
        char text[32];
        std::snprintf(text, sizeof(text), "%d * %d", mode.width, mode.height);
        resolutionItems.emplace_back(text);
    }
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i] == std::make_pair(record.width, record.height)) selectedResolution = static_cast<int>(i);

    alwaysOnTopChecked = record.alwaysOnTop;
    if (record.fullscreen) {
        fullscreenChecked = true;
        alwaysOnTopEnabled = false;
    }
    vsyncChecked = record.vsync;

    for (size_t i = 0; i < std::size(SampleCounts); ++i) {
        sampleItems.push_back(std::to_string(SampleCounts[i]) + "x");
        // A record with 4 samples selects index 2; 3 matches nothing and leaves -1, and run() then
        // keeps the 3.
        if (SampleCounts[i] == record.samples) selectedSamples = static_cast<int>(i);
    }
    samplesEnabled = record.samples != 1;
}

void SetupDialogModel::setFullscreen(bool checked) {
    fullscreenChecked = checked;
    if (checked) {
        alwaysOnTopChecked = false;
        alwaysOnTopEnabled = false;
    } else {
        alwaysOnTopEnabled = true;
    }
}

void SetupDialogModel::run(ApplicationSettings& record) const {
    if (selectedResolution >= 0 && selectedResolution < static_cast<int>(modes.size())) {
        record.width = modes[static_cast<size_t>(selectedResolution)].first;
        record.height = modes[static_cast<size_t>(selectedResolution)].second;
    }
    record.fullscreen = fullscreenChecked;
    record.alwaysOnTop = alwaysOnTopChecked;
    record.vsync = vsyncChecked;
    if (selectedSamples >= 0 && selectedSamples < static_cast<int>(std::size(SampleCounts)))
        record.samples = SampleCounts[selectedSamples];
}

}  // namespace greyfern
