#pragma once
// "data/scenes/allisblack.lws": item 0 the terrain, items 1-30 the thirty words of the text mesh (one
// layer each, keyed on all nine channels: each pops up on its beat a little ahead of the virus, turns
// to face the chase and rises slowly until its line is gone), item 31 the virus's path through the
// valley (spinning slowly, so its lattice light turns over the ground), then one camera per shot and
// a dim moonlight.
#include <string>

#include "scenes/LwsWriter.h"

namespace selvara::bake {

namespace allisblack {
inline constexpr int TerrainItem = 0;
inline constexpr int FirstWordItem = 1;
inline constexpr int WordCount = 30;
inline constexpr int PathItem = 31;
}  // namespace allisblack

LwsWriter designAllIsBlackScene();
bool bakeAllIsBlackScene(const std::string& dataDir);

}  // namespace selvara::bake
