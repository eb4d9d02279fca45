#pragma once
// The Intro's scene file: items 0-4 the five paths the Intro's particle cloud morphs through (a
// wobbling ring, a conical spiral, a wave sheet, a lattice and the title lettering), then the four
// cameras with their shots, then the lights that rake the metal wall.
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "scenes/LwsWriter.h"

namespace selvara::bake {

// The scene file's content.
LwsWriter designIntroScene();
bool bakeIntroScene(const std::string& dataDir);

// The five morph paths as point lists, each in travelling order with the relative time of each
// point (0 at the first, growing with the distance travelled; jumps between letter strokes take
// almost none, so hardly any particle lands on them).
struct IntroPath {
    const char* name;
    std::vector<greyfern::Vector3> points;
    std::vector<double> times;
    bool smooth;
};
std::vector<IntroPath> introPaths();

}  // namespace selvara::bake
