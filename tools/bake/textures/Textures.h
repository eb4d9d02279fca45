#pragma once
// The show's pictures: every texture of the shared list, the six faces of the virus-light cube map, the
// loading screen's title artwork and the setup dialog's bitmap, each painted by its own recipe.
//
// Colour look-up table "color_map5.png": 256 × 16, a 16³ cube unwrapped into 16 slices side by side.
// Blue index b selects the slice (columns 16·b to 16·b + 15), red r the column inside it, green g the
// row counted from the bottom of the picture (that is, texture coordinate v grows with green once the
// loader has turned the rows bottom-up). A shader looks up colour c with
//   slice = floor(c.b · 15); u = (slice · 16 + c.r · 15 + 0.5) / 256; v = (c.g · 15 + 0.5) / 16
// and blends the two neighbouring slices.
//
// Font atlas "vec_text.png": 512 × 512, 8 × 8 cells of 64 pixels, characters in the stroke font's atlas
// order (strokeFontCharacters) from the top-left cell, row by row. A glyph's 4 × 6 grid sits in its
// cell at 8 pixels per unit, offset 2 units from the cell's left and 1 unit from its bottom.
//
// Title blocks "pselvara1.png": 1024 × 128, eight square cells; cells 0–6 carry the letters of SELVARA,
// cell 7 is the bare plate for the blocks' other faces.
#include <string>
#include <vector>

#include "common/Image.h"

namespace selvara::bake {

struct NamedImage {
    std::string name;  // path below the data folder
    Image image;
    bool alpha = false;  // PNG files keep an alpha channel
};

// Every picture the show loads, in a fixed order (textures, cube faces, loading image).
std::vector<NamedImage> designTextures();
bool bakeTextures(const std::string& dataDir);

// Geometry shared with the meshes that map into these pictures.
constexpr int FontCellsPerRow = 8;
constexpr int TitleCells = 8;

// The setup dialog's 256 × 142 picture.
Image dialogBitmap();
bool writeDialogBitmap(const std::string& path);

}  // namespace selvara::bake
