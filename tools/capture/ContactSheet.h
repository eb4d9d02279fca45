#pragma once
// A storyboard page: frames of one size laid out in a grid, row by row in the order they are placed,
// each labelled in its top-left corner with its beat and the part on screen. A thin dark gutter keeps
// neighbouring dark frames apart; cells of the last row that no frame fills stay gutter-coloured.
// The whole page is held in memory, so its size is bounded by whoever asks for it (the options).
#include <cstdint>
#include <string>
#include <vector>

namespace selvara {

class ContactSheet {
public:
    static constexpr int32_t MaxColumns = 8;
    static constexpr int32_t Gutter = 2;

    ContactSheet(int32_t cellWidth, int32_t cellHeight, int32_t cellCount);

    static int32_t columnsFor(int32_t cellCount);
    static int32_t rowsFor(int32_t cellCount);
    // Page size in pixels for cellCount cells.
    static int64_t pageWidth(int32_t cellWidth, int32_t cellCount);
    static int64_t pageHeight(int32_t cellHeight, int32_t cellCount);

    // Copies frame into cell `index` and draws label over it. The frame is RGB, top row first, and
    // `supersample` times the cell size each way; each supersample x supersample block of it becomes
    // one pixel of the cell, their mean.
    void place(int32_t index, const std::vector<uint8_t>& frame, int32_t supersample, const std::string& label);

    // "128 Churchbells": the beat and the part whose range holds it; the beat alone outside the show.
    static std::string label(double beat);

    int32_t width() const { return pageWidthPixels; }
    int32_t height() const { return pageHeightPixels; }
    // width * height * 3 bytes of RGB, top row first.
    const std::vector<uint8_t>& pixels() const { return rgb; }

private:
    void drawLabel(int32_t left, int32_t top, const std::string& label);

    int32_t cellWidth;
    int32_t cellHeight;
    int32_t cellCount;
    int32_t pageWidthPixels;
    int32_t pageHeightPixels;
    std::vector<uint8_t> rgb;
};

}  // namespace selvara
