#pragma once
// The show's icon for desktop menus, drawn from the title art: the gold stroke-font "S" of the title
// lettering with its glow and rule, over the night-blue hexagon lattice of the loading picture, on a
// rounded square. The same drawing is written as a 256 × 256 PNG and as a scalable SVG.
#include <string>

#include "common/Image.h"

namespace selvara::bake {

constexpr int IconSize = 256;

// The icon at size × size pixels, RGBA (transparent outside the rounded square).
Image iconPicture(int size);
// The icon as an SVG document in a 256 × 256 view box.
std::string iconSvg();
// Writes <folder>/selvara.png (256 × 256) and <folder>/selvara.svg.
bool writeIcons(const std::string& folder);

}  // namespace selvara::bake
