// The storyboard sheet: frames land in their grid cells with their labels drawn over them, the font
// has a distinct glyph for every character a label uses, and selvara-capture --sheet writes one
// picture of the expected size whose cells show different parts of the show.
#include "ContactSheet.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "BitmapFont.h"
#include "demo/PartTable.h"
#include "engine/resources/PNGLoader.h"
#include "support/ChildProcess.h"
#include "support/ExecutableDirectory.h"

namespace selvara {
namespace {

namespace fs = std::filesystem;

using Rgb = std::array<uint8_t, 3>;

constexpr Rgb LabelWhite{240, 240, 240};

std::vector<uint8_t> solidFrame(int32_t width, int32_t height, Rgb colour) {
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < frame.size(); i += 3) std::copy(colour.begin(), colour.end(), frame.begin() + i);
    return frame;
}

Rgb at(const std::vector<uint8_t>& rgb, int32_t width, int32_t x, int32_t y) {
    const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
}

// Pixels of colour inside the rectangle [x0, x1) x [y0, y1).
int32_t count(const std::vector<uint8_t>& rgb, int32_t width, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              Rgb colour) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) n += at(rgb, width, x, y) == colour;
    return n;
}

TEST(ContactSheet, PlacesFramesRowByRowWithTheirLabels) {
    constexpr int32_t W = 100, H = 40, Cells = 10;
    ContactSheet sheet(W, H, Cells);
    // Eight columns and two rows, with a gutter between cells.
    ASSERT_EQ(sheet.width(), 8 * W + 7 * ContactSheet::Gutter);
    ASSERT_EQ(sheet.height(), 2 * H + ContactSheet::Gutter);
    ASSERT_EQ(sheet.pixels().size(), static_cast<size_t>(sheet.width()) * sheet.height() * 3);

    for (int32_t i = 0; i < Cells; ++i)
        sheet.place(i, solidFrame(W, H, {uint8_t(20 * i), 100, 200}), 1, "cell " + std::to_string(i));

    const std::vector<uint8_t>& page = sheet.pixels();
    for (int32_t i = 0; i < Cells; ++i) {
        const int32_t left = (i % 8) * (W + ContactSheet::Gutter), top = (i / 8) * (H + ContactSheet::Gutter);
        SCOPED_TRACE("cell " + std::to_string(i));
        // The frame fills its cell apart from the label in its top-left corner.
        EXPECT_EQ(at(page, sheet.width(), left + W - 1, top + H - 1), (Rgb{uint8_t(20 * i), 100, 200}));
        EXPECT_EQ(at(page, sheet.width(), left + W / 2, top + H / 2), (Rgb{uint8_t(20 * i), 100, 200}));
        // The label: white glyph pixels on the frame darkened to a quarter.
        const int32_t textWidth = BitmapFont::textWidth("cell 0", 1);
        EXPECT_GT(count(page, sheet.width(), left, top, left + textWidth + 4, top + 11, LabelWhite), 30);
        EXPECT_EQ(at(page, sheet.width(), left, top), (Rgb{uint8_t(5 * i), 25, 50}));
    }
    // The gutter and the two cells no frame fills stay dark grey.
    const Rgb gutter = at(page, sheet.width(), W, 0);
    EXPECT_EQ(gutter, (Rgb{48, 48, 48}));
    EXPECT_EQ(at(page, sheet.width(), sheet.width() - 1, sheet.height() - 1), gutter);
    EXPECT_EQ(at(page, sheet.width(), 0, H), gutter);
}

TEST(ContactSheet, ShrinksSupersampledFramesToTheMeanOfEachBlock) {
    constexpr int32_t W = 4, H = 30;
    ContactSheet sheet(W, H, 1);
    // Twice the cell size: columns alternate black and white, rows alternate red and blue.
    std::vector<uint8_t> frame;
    for (int32_t y = 0; y < 2 * H; ++y)
        for (int32_t x = 0; x < 2 * W; ++x) {
            const uint8_t grey = x % 2 ? 255 : 0;
            frame.insert(frame.end(), {grey, uint8_t(y % 2 ? 200 : 0), uint8_t(y % 2 ? 0 : 100)});
        }
    sheet.place(0, frame, 2, "");
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) ASSERT_EQ(at(sheet.pixels(), W, x, y), (Rgb{128, 100, 50})) << x << "," << y;
    // A frame of the wrong size leaves the cell alone.
    sheet.place(0, solidFrame(W, H, {1, 2, 3}), 2, "");
    EXPECT_EQ(at(sheet.pixels(), W, 0, 0), (Rgb{128, 100, 50}));
}

TEST(ContactSheet, LabelsNameTheBeatAndItsPart) {
    const struct {
        double beat;
        const char* label;
    } cases[] = {
        {0, "0 Intro"},         {127.5, "127.5 Intro"},  {128, "128 Churchbells"}, {353.75, "353.75 SpikeRoom"},
        {354, "354 AllIsBlack"}, {560, "560 HexTerrain"}, {613.5, "613.5 Hexagons"}, {614, "614"},
    };
    for (const auto& c : cases) EXPECT_EQ(ContactSheet::label(c.beat), c.label);
}

TEST(ContactSheet, LabelsWiderThanTheirCellAreCutAtTheCell) {
    constexpr int32_t W = 40, H = 20;
    ContactSheet sheet(W, H, 2);
    const Rgb blue{0, 0, 200};
    sheet.place(0, solidFrame(W, H, blue), 1, "599.999 Churchbells");
    sheet.place(1, solidFrame(W, H, blue), 1, "");
    const int32_t secondLeft = W + ContactSheet::Gutter;
    EXPECT_EQ(count(sheet.pixels(), sheet.width(), W, 0, sheet.width(), H, LabelWhite), 0);
    EXPECT_EQ(count(sheet.pixels(), sheet.width(), secondLeft, 0, sheet.width(), H, blue), W * H);
}

TEST(BitmapFont, EveryCharacterALabelUsesHasItsOwnGlyph) {
    std::string used = "0123456789. -";
    for (const PartInfo& part : PartTable) used += part.name;
    for (char c : used) EXPECT_TRUE(BitmapFont::hasGlyph(c)) << "'" << c << "'";

    // No two glyphs alike: a copied row pattern would make two characters unreadable.
    std::set<std::vector<bool>> shapes;
    int32_t glyphs = 0;
    for (int c = 32; c < 127; ++c) {
        if (!BitmapFont::hasGlyph(static_cast<char>(c))) continue;
        std::vector<bool> shape;
        for (int32_t y = 0; y < BitmapFont::GlyphHeight; ++y)
            for (int32_t x = 0; x < BitmapFont::GlyphWidth; ++x) shape.push_back(BitmapFont::pixel(char(c), x, y));
        EXPECT_TRUE(shapes.insert(shape).second) << "'" << char(c) << "' looks like another glyph";
        ++glyphs;
    }
    EXPECT_GE(glyphs, 62);
    // Characters without a glyph draw as '?'.
    EXPECT_FALSE(BitmapFont::hasGlyph('~'));
    for (int32_t y = 0; y < BitmapFont::GlyphHeight; ++y)
        for (int32_t x = 0; x < BitmapFont::GlyphWidth; ++x)
            EXPECT_EQ(BitmapFont::pixel('~', x, y), BitmapFont::pixel('?', x, y));
}

TEST(BitmapFont, DrawsScaledAndClipsAtThePictureEdge) {
    constexpr int32_t W = 20, H = 12;
    std::vector<uint8_t> rgb(W * H * 3, 0);
    // 'l' at scale 2 from (-4, 0): its left columns fall off the picture; nothing is written outside it.
    BitmapFont::draw(rgb, W, H, -4, 0, "Il", 2, {255, 255, 255});
    int32_t expected = 0;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const int32_t gx = x + 4;
            const char c = gx / 2 < BitmapFont::Advance ? 'I' : 'l';
            const int32_t column = (gx / 2) % BitmapFont::Advance;
            expected += BitmapFont::pixel(c, column, y / 2);
            EXPECT_EQ(rgb[(y * W + x) * 3] == 255, BitmapFont::pixel(c, column, y / 2)) << x << "," << y;
        }
    EXPECT_GT(expected, 0);
    EXPECT_EQ(BitmapFont::textWidth("Il", 2), 22);
    EXPECT_EQ(BitmapFont::textHeight(3), 21);
}

using test::executableDirectory;

// selvara-capture with args (no shell), stderr kept.
test::ProgramOutcome runCaptureCommand(const std::vector<std::string>& args, const fs::path& scratch) {
    return test::finishProgram(
        test::startProgram(executableDirectory() + "selvara-capture", args, "/dev/null", scratch / "stderr"));
}

class CaptureSheet : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("selvara-sheet-test-" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }
    fs::path scratch;
};

// Loads the whole show once and renders four small frames: a few seconds under the software renderer.
TEST_F(CaptureSheet, WritesOneLabelledGridWhoseCellsDiffer) {
    // Rendered at twice this size and shrunk.
    constexpr int32_t W = 96, H = 60;
    const std::vector<double> beats = {40, 180, 300, 600};
    const fs::path sheetPath = scratch / "board" / "sheet.png";
    const test::ProgramOutcome outcome = runCaptureCommand(
        {"--sheet", sheetPath.string(), "--beats", "40,180,300,600", "--size", "96x60"}, scratch);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

    std::ifstream in(sheetPath, std::ios::binary);
    greyfern::DecodedImage image;
    ASSERT_TRUE(greyfern::PNGLoader::decode(in, false, image));
    ASSERT_EQ(image.width, 4 * W + 3 * ContactSheet::Gutter);
    ASSERT_EQ(image.height, H);
    ASSERT_EQ(image.channels, 3);

    // Rows arrive bottom-up; the cell's pixels, top row first.
    auto cell = [&](int32_t index) {
        std::vector<uint8_t> rgb;
        for (int32_t y = H - 1; y >= 0; --y) {
            const uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * image.rowBytes;
            const uint8_t* from = row + static_cast<size_t>(index * (W + ContactSheet::Gutter)) * 3;
            rgb.insert(rgb.end(), from, from + W * 3);
        }
        return rgb;
    };
    std::vector<std::vector<uint8_t>> cells;
    for (int32_t i = 0; i < 4; ++i) cells.push_back(cell(i));
    const int32_t labelWidth = BitmapFont::textWidth(ContactSheet::label(180), 1) + 4;
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(ContactSheet::label(beats[i]));
        EXPECT_GT(count(cells[i], W, 0, 0, labelWidth, 11, LabelWhite), 20) << "no label drawn";
        for (int32_t j = i + 1; j < 4; ++j) {
            // Compared below the labels, so only the pictures count.
            double difference = 0.0;
            for (size_t k = static_cast<size_t>(12 * W * 3); k < cells[i].size(); ++k)
                difference += std::abs(int(cells[i][k]) - int(cells[j][k]));
            EXPECT_GT(difference / (cells[i].size() - 12 * W * 3), 4.0) << "same as cell " << j;
        }
    }
}

TEST_F(CaptureSheet, ABadCombinationExitsWithTwoAndOneReason) {
    const test::ProgramOutcome outcome =
        runCaptureCommand({"--sheet", (scratch / "s.png").string(), "--out", (scratch / "f").string()}, scratch);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err, "selvara-capture: give either --out or --sheet, not both (--help shows the options)\n");
    EXPECT_FALSE(fs::exists(scratch / "s.png"));
    EXPECT_FALSE(fs::exists(scratch / "f"));
}

TEST_F(CaptureSheet, AnUnknownEffectExitsWithTwoAndOneLine) {
    const test::ProgramOutcome outcome = runCaptureCommand({"--without", "sparkles", "--beats", "8", "--out", (scratch / "f").string()}, scratch);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err.rfind("selvara-capture: 'sparkles' is not an effect", 0), 0u) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_FALSE(fs::exists(scratch / "f"));
}

}  // namespace
}  // namespace selvara
