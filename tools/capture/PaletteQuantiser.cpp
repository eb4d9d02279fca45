/*
 * Works on colour cells instead of single pixels: the picture is counted into a histogram, the
 * occupied cells start as one box, and boxes are split until the palette is full or no box can be
 * split. Each finished box gives one palette entry. A second pass over the cells then picks the
 * nearest entry for each, and the pixels look up their cell's choice. The histogram is filled
 * first and only read afterwards, and the split, the palette and the matching all draw on it.
 */
#include "PaletteQuantiser.h"

#include <algorithm>
#include <array>
#include <limits>

namespace selvara {

namespace {

constexpr int32_t Bits = 5;
constexpr int32_t Levels = 1 << Bits;
constexpr int32_t Cells = Levels * Levels * Levels;

// Packs the top 5 bits of red, green and blue into one number, red highest. (255, 128, 8) gives
// levels 31, 16 and 1, so cell 31 * 1024 + 16 * 32 + 1 = 32257.
int32_t cellOf(const uint8_t* p) {
    return ((p[0] >> (8 - Bits)) << (2 * Bits)) | ((p[1] >> (8 - Bits)) << Bits) | (p[2] >> (8 - Bits));
}

// The reverse of cellOf for one channel, 0 being red: channel 1 of cell 32257 is (32257 >> 5) & 31
// = 16.
int32_t channelOf(int32_t cell, int32_t channel) { return (cell >> ((2 - channel) * Bits)) & (Levels - 1); }

struct Histogram {
    std::vector<uint64_t> count = std::vector<uint64_t>(Cells, 0);
    // Sums of the full 8-bit channels, so box colours are means of the real pixels.
    std::vector<std::array<uint64_t, 3>> sum = std::vector<std::array<uint64_t, 3>>(Cells, {0, 0, 0});
};

// A run of occupied histogram cells, split again and again at its weighted median.
struct Box {
    std::vector<int32_t> cells;
    uint64_t pixels = 0;
    // The channel with the largest spread of levels; split() sorts and cuts along it.
    int32_t widestChannel = 0;
    int32_t width = 0;
};

Box makeBox(std::vector<int32_t> cells, const Histogram& histogram) {
    Box box;
    box.cells = std::move(cells);
    // The start values lie outside the range of levels, so the first cell sets both ends.
    std::array<int32_t, 3> low{Levels, Levels, Levels}, high{-1, -1, -1};
    for (int32_t cell : box.cells) {
        box.pixels += histogram.count[static_cast<size_t>(cell)];
        for (int32_t c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], channelOf(cell, c));
            high[c] = std::max(high[c], channelOf(cell, c));
        }
    }
    for (int32_t c = 0; c < 3; ++c)
        if (high[c] - low[c] > box.width) {
            // A tie keeps the earlier channel, red before green before blue. A box of one cell
            // stays at width 0.
            box.width = high[c] - low[c];
            box.widestChannel = c;
        }
    return box;
}

// The box most worth splitting: many pixels over a wide span of colour. -1 when none can split.
int32_t boxToSplit(const std::vector<Box>& boxes) {
    int32_t chosen = -1;
    double best = 0.0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        // A single cell cannot be divided. Two different cells differ in at least one channel, so
        // a box that passes here has a width of 1 or more.
        if (boxes[i].cells.size() < 2) continue;
        const double worth = static_cast<double>(boxes[i].pixels) * boxes[i].width;
        if (chosen < 0 || worth > best) {
            chosen = static_cast<int32_t>(i);
            best = worth;
        }
    }
    return chosen;
}

void split(std::vector<Box>& boxes, int32_t index, const Histogram& histogram) {
    Box& box = boxes[static_cast<size_t>(index)];
    const int32_t channel = box.widestChannel;
    std::sort(box.cells.begin(), box.cells.end(), [&](int32_t a, int32_t b) {
        const int32_t ca = channelOf(a, channel), cb = channelOf(b, channel);
        // Equal levels fall back to the cell number, which gives a strict total order and the same
        // cut on every run.
        return ca != cb ? ca < cb : a < b;
    });
    // The cut leaves at least one cell on each side, as close to half the pixels as the cells allow.
    uint64_t below = 0;
    size_t cut = 1;
    // Stops at the first cut where the lower side holds half the pixels. With counts 60, 20, 20 it
    // stops at 1; with 5, 5, 90 it runs to the limit of 2, leaving the last cell for the upper
    // side.
    for (; cut < box.cells.size() - 1; ++cut) {
        below += histogram.count[static_cast<size_t>(box.cells[cut - 1])];
        if (below * 2 >= box.pixels) break;
    }
    // Both halves are copied out before the box is overwritten. The reference must not be used
    // after push_back, which may move the boxes.
    std::vector<int32_t> upper(box.cells.begin() + static_cast<std::ptrdiff_t>(cut), box.cells.end());
    std::vector<int32_t> lower(box.cells.begin(), box.cells.begin() + static_cast<std::ptrdiff_t>(cut));
    boxes[static_cast<size_t>(index)] = makeBox(std::move(lower), histogram);
    boxes.push_back(makeBox(std::move(upper), histogram));
}

}  // namespace

PalettePicture PaletteQuantiser::quantise(const std::vector<uint8_t>& rgb, int32_t colours) {
    // The upper limit of 256 lets every entry number fit the one-byte indices.
    colours = std::clamp(colours, MinColours, MaxColours);
    const size_t pixelCount = rgb.size() / 3;
    Histogram histogram;
    for (size_t i = 0; i < pixelCount; ++i) {
        const uint8_t* p = rgb.data() + i * 3;
        const size_t cell = static_cast<size_t>(cellOf(p));
        ++histogram.count[cell];
        for (int32_t c = 0; c < 3; ++c) histogram.sum[cell][static_cast<size_t>(c)] += p[c];
    }

    std::vector<int32_t> occupied;
    for (int32_t cell = 0; cell < Cells; ++cell)
        if (histogram.count[static_cast<size_t>(cell)] > 0) occupied.push_back(cell);
    PalettePicture picture;
    // Without pixels there is nothing to average, and the division by box.pixels below would be by
    // zero.
    if (occupied.empty()) return picture;

    std::vector<Box> boxes;
    boxes.push_back(makeBox(std::move(occupied), histogram));
    while (static_cast<int32_t>(boxes.size()) < colours) {
        const int32_t index = boxToSplit(boxes);
        // Every box is down to one cell: a picture with three occupied cells gets three colours,
        // however many were asked for.
        if (index < 0) break;
        split(boxes, index, histogram);
    }

    for (const Box& box : boxes) {
        std::array<uint64_t, 3> sum{0, 0, 0};
        for (int32_t cell : box.cells)
            for (size_t c = 0; c < 3; ++c) sum[c] += histogram.sum[static_cast<size_t>(cell)][c];
        // Adding half the divisor rounds to the nearest value: a sum of 301 over 2 pixels gives
        // 302 / 2 = 151.
        for (size_t c = 0; c < 3; ++c) picture.palette.push_back(static_cast<uint8_t>((sum[c] + box.pixels / 2) / box.pixels));
    }

    // Every occupied cell takes the palette colour nearest to the mean of its own pixels.
    std::vector<uint8_t> nearest(Cells, 0);
    // The nearest entry may belong to another box, since a cell at the edge of its box can lie
    // closer to a neighbour's mean.
    for (const Box& box : boxes)
        for (int32_t cell : box.cells) {
            const auto& s = histogram.sum[static_cast<size_t>(cell)];
            const uint64_t n = histogram.count[static_cast<size_t>(cell)];
            int64_t bestDistance = std::numeric_limits<int64_t>::max();
            for (int32_t entry = 0; entry < picture.colourCount(); ++entry) {
                int64_t distance = 0;
                for (size_t c = 0; c < 3; ++c) {
                    const int64_t d = static_cast<int64_t>(s[c] / n) - picture.palette[static_cast<size_t>(entry) * 3 + c];
                    distance += d * d;
                }
                // The strict comparison gives a tie to the lowest entry.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    nearest[static_cast<size_t>(cell)] = static_cast<uint8_t>(entry);
                }
            }
        }
    picture.indices.resize(pixelCount);
    // These are the pixels that were counted above, so each cell looked up here is occupied and
    // has its entry set.
    for (size_t i = 0; i < pixelCount; ++i) picture.indices[i] = nearest[static_cast<size_t>(cellOf(rgb.data() + i * 3))];
    return picture;
}

}  // namespace selvara
