#pragma once
// "data/scenes/hexterrain.lws", in the order the part reads it (demo/parts/HexTerrainItems.h): item 0
// the null that stands the pin screen at the head of the long southern valley, facing down it; item 1
// the animal the pin screen captures (never drawn itself: from beat 530 it bounds across in front of
// the camera on screen, between the camera and the screen, so its relief rises where it passes);
// items 2-5 the four cameras; items 6-10 the lights (a moonlit fill, two spots that the part turns
// into projectors of the lattice image, a gold light low over the tiles and a cold rim spot); items
// 11 and 12 the two viruses, weaving over the tiled valleys and from beat 530 in front of the screen;
// items 13 and 14 the lattice cube lights the viruses carry along the same paths.
#include <string>

#include "scenes/LwsWriter.h"

namespace selvara::bake {

LwsWriter designHexTerrainScene();
bool bakeHexTerrainScene(const std::string& dataDir);

}  // namespace selvara::bake
