#pragma once
// What the setup dialog shows and what it writes back, without any toolkit: the resolution list built
// from the display's modes, the check boxes and their interplay, the multisampling list, and the
// outcome of "Run" and "Cancel". A view draws these fields and forwards the user's clicks.
#include <string>
#include <utility>
#include <vector>

#include "app/ApplicationSettings.h"

namespace greyfern {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

class SetupDialogModel {
public:
    static constexpr size_t MaxModes = 4096;
    static constexpr int SampleCounts[4] = {1, 2, 4, 8};

    // Reads the record as the dialog opens. The display modes are taken in the order given.
    SetupDialogModel(const ApplicationSettings& record, const std::vector<DisplayMode>& displayModes);

    // The full-screen box was clicked: a full-screen window is always top-most, so the always-on-top
    // box is cleared and greyed; leaving full screen only ungreys it.
    void setFullscreen(bool checked);
    void setAlwaysOnTop(bool checked) { alwaysOnTopChecked = checked; }
    void setVsync(bool checked) { vsyncChecked = checked; }
    void selectResolution(int index) { selectedResolution = index; }
    void selectSamples(int index) { selectedSamples = index; }

    // "Run": the choices go into the record. Without a selected resolution (no listed mode matched
    // the preset) the record keeps its size; likewise its sample count without a selected count.
    void run(ApplicationSettings& record) const;
    // "Cancel" writes nothing; the record keeps its preset.

    // (width, height) per item of the resolution list, in list order.
    std::vector<std::pair<int, int>> modes;
    std::vector<std::string> resolutionItems;
    int selectedResolution = -1;
    bool fullscreenChecked = false;
    bool alwaysOnTopChecked = false;
    bool alwaysOnTopEnabled = true;
    bool vsyncChecked = false;
    std::vector<std::string> sampleItems;
    int selectedSamples = -1;
    bool samplesEnabled = true;

    // The mode filter: at least 640 × 400, a 16:9 or 16:10 shape in truncating integer arithmetic,
    // and the record's colour depth.
    static bool listable(const DisplayMode& mode, int colorBits);
};

}  // namespace greyfern
