#pragma once
// "data/scenes/hexagons.lws": the finale's cameras and lights, no objects. Four cameras play five shots
// cut on the bell strikes of the timing sheet: gliding low along the field, tracking its side, skimming
// the centre where the waves start, a second side pass, and the long pull up and away while the last
// chord fades. The lights (two raking spots from either side, the virus lattice projected from above,
// a gold light circling low and a faint raking fill) are re-aimed at every cut so each shot is lit
// across the prisms, and all of them fade out before beat 614.
#include <string>
#include <vector>

#include "scenes/LwsWriter.h"

namespace selvara::bake {

// A cut: from `beat` on, camera `camera` is active (the camera-switch envelope holds camera + 0.5).
struct HexagonsCut {
    double beat;
    int camera;
};

// The cuts of the finale in beat order, the first at the section's start.
std::vector<HexagonsCut> hexagonsCuts();
inline constexpr int kHexagonsCameraCount = 4;

LwsWriter designHexagonsScene();
bool bakeHexagonsScene(const std::string& dataDir);

}  // namespace selvara::bake
