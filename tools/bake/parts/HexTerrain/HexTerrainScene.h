#pragma once
// "data/scenes/hexterrain.lws". Item 0 is the terrain's null, item 1 the animal the pin screen captures
// (never drawn itself: from beat 530 it bounds across in front of the active camera, high in its view,
// so that its relief lands on the pin screen where the camera looks), items 2-5 the four cameras,
// items 6-10 the lights (a moonlit fill, two spots that the part turns into projectors of the lattice
// image, a gold light low over the tiles and a cold rim), items 11 and 12 the two viruses, and items 13
// and 14 the lattice cube lights the viruses carry along the same paths.
#include <string>

#include "scenes/LwsWriter.h"

namespace selvara::bake {

namespace hexterrain {
inline constexpr int kAnimalItem = 1;
inline constexpr int kFirstCameraItem = 2;
inline constexpr int kFirstVirusItem = 11;
inline constexpr int kVirusCount = 2;
}  // namespace hexterrain

LwsWriter designHexTerrainScene();
bool bakeHexTerrainScene(const std::string& dataDir);

}  // namespace selvara::bake
