#pragma once
// The finale's scene file: cameras and lights, no objects. Four cameras play five shots cut on the bell
// strikes of the timing sheet: gliding low along the field, tracking its side, skimming the centre
// where the waves start, a second side pass, and the long pull up and away while the last chord
// fades. The lights (two raking spots from either side, the virus lattice projected from above, a gold
// light circling low and a faint raking fill) are re-aimed at every cut so each shot is lit across the
// prisms, and all of them fade out before the show ends.
#include <string>

#include "scenes/LwsWriter.h"

namespace selvara::bake {

LwsWriter designHexagonsScene();
bool bakeHexagonsScene(const std::string& dataDir);

}  // namespace selvara::bake
