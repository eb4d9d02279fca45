/*
 * Builds one RGB page in memory from many rendered frames. The constructor sizes the page and
 * fills it with the gutter colour; place then shrinks a frame into its cell and has drawLabel
 * darken a strip and write over it. The static size functions share one grid rule, so the options
 * can work out a page's size before any page exists.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cstdio>

#include "BitmapFont.h"
#include "demo/PartTable.h"

namespace selvara {

namespace {

constexpr uint8_t GutterGrey = 48;
constexpr TextColour LabelColour{240, 240, 240};

}  // namespace

// The buffer's size is computed from the two page sides, so they must stay declared before rgb in
// the class. The casts to int32_t rely on the caller having bounded the page.
ContactSheet::ContactSheet(int32_t cellWidth, int32_t cellHeight, int32_t cellCount)
    : cellWidth(cellWidth),
      cellHeight(cellHeight),
      cellCount(cellCount),
      pageWidthPixels(static_cast<int32_t>(pageWidth(cellWidth, cellCount))),
      pageHeightPixels(static_cast<int32_t>(pageHeight(cellHeight, cellCount))),
      rgb(static_cast<size_t>(pageWidthPixels) * static_cast<size_t>(pageHeightPixels) * 3, GutterGrey) {}

// At least one column even for zero cells, which keeps rowsFor from dividing by zero.
int32_t ContactSheet::columnsFor(int32_t cellCount) { return std::clamp(cellCount, 1, MaxColumns); }

int32_t ContactSheet::rowsFor(int32_t cellCount) {
    const int32_t columns = columnsFor(cellCount);
    // Rounds up, so 77 cells in 8 columns take (77 + 7) / 8 = 10 rows.
    return std::max(1, (cellCount + columns - 1) / columns);
}

int64_t ContactSheet::pageWidth(int32_t cellWidth, int32_t cellCount) {
    const int64_t columns = columnsFor(cellCount);
    return columns * cellWidth + (columns - 1) * Gutter;
}

int64_t ContactSheet::pageHeight(int32_t cellHeight, int32_t cellCount) {
    const int64_t rows = rowsFor(cellCount);
    return rows * cellHeight + (rows - 1) * Gutter;
}

void ContactSheet::place(int32_t index, const std::vector<uint8_t>& frame, int32_t supersample,
                         const std::string& label) {
    // A bad index or a frame of the wrong size is dropped without notice and the page stays as it
    // was; the size test also keeps the reads below inside frame.
    if (index < 0 || index >= cellCount || supersample < 1) return;
    const size_t frameWidth = static_cast<size_t>(cellWidth) * static_cast<size_t>(supersample);
    if (frame.size() != frameWidth * static_cast<size_t>(cellHeight) * static_cast<size_t>(supersample) * 3) return;
    const int32_t columns = columnsFor(cellCount);
    // With 240x150 cells, index 10 is column 2 of row 1, so left is 2 * 242 = 484 and top is 152.
    const int32_t left = (index % columns) * (cellWidth + Gutter);
    const int32_t top = (index / columns) * (cellHeight + Gutter);
    // Half of samples is added before the division so that the mean rounds to nearest: at
    // supersample 2, a sum of 10 gives (10 + 2) / 4 = 3.
    const uint32_t samples = static_cast<uint32_t>(supersample * supersample);
    for (int32_t y = 0; y < cellHeight; ++y) {
        uint8_t* to = rgb.data() + (static_cast<size_t>(top + y) * pageWidthPixels + left) * 3;
        for (int32_t x = 0; x < cellWidth; ++x)
            for (size_t c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int32_t sy = 0; sy < supersample; ++sy) {
                    const size_t row = static_cast<size_t>(y * supersample + sy);
                    for (int32_t sx = 0; sx < supersample; ++sx)
                        sum += frame[(row * frameWidth + static_cast<size_t>(x * supersample + sx)) * 3 + c];
                }
                *to++ = static_cast<uint8_t>((sum + samples / 2) / samples);
            }
    }
    // Comes last, because the copy overwrites the whole cell.
    drawLabel(left, top, label);
}

void ContactSheet::drawLabel(int32_t left, int32_t top, const std::string& label) {
    // Larger frames get larger letters, so the label reads alike at every size.
    const int32_t scale = 1 + cellHeight / 300;
    const int32_t padding = 2 * scale;
    // A label wider than its cell loses its last characters rather than spill into the next cell.
    std::string shown = label;
    while (!shown.empty() && BitmapFont::textWidth(shown, scale) + 2 * padding > cellWidth) shown.pop_back();
    if (shown.empty()) return;
    const int32_t boxWidth = std::min(BitmapFont::textWidth(shown, scale) + 2 * padding, cellWidth);
    // The height has not been fitted yet, unlike the width; without the limit a very low cell in
    // the last row would be darkened past the end of the page.
    const int32_t boxHeight = std::min(BitmapFont::textHeight(scale) + 2 * padding, cellHeight);
    // The picture stays faintly visible behind the label: a quarter of its brightness.
    for (int32_t y = top; y < top + boxHeight; ++y) {
        uint8_t* p = rgb.data() + (static_cast<size_t>(y) * pageWidthPixels + left) * 3;
        for (int32_t i = 0; i < boxWidth * 3; ++i) p[i] = static_cast<uint8_t>(p[i] / 4);
    }
    BitmapFont::draw(rgb, pageWidthPixels, pageHeightPixels, left + padding, top + padding, shown, scale,
                     LabelColour);
}

std::string ContactSheet::label(double beat) {
    char text[96];
    const char* part = nullptr;
    // Ranges are half-open, so a beat on a boundary belongs to the part that starts there.
    for (const PartInfo& info : PartTable)
        if (beat >= info.startBeat && beat < info.endBeat) part = info.name;
    if (part)
        std::snprintf(text, sizeof text, "%g %s", beat, part);
    else
        std::snprintf(text, sizeof text, "%g", beat);
    return text;
}

}  // namespace selvara
