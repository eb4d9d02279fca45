#pragma once
// The items of the terrain of hexagons' scene file that the part takes transforms and paths from, in
// the file's order. The part reads the file by these numbers and the content tool writes it by them.
#include <cstdint>

namespace selvara::HexTerrainItems {

// A null whose transform stands the pin screen in the terrain.
inline constexpr int32_t PinScreen = 0;
// The animal the pin screen captures.
inline constexpr int32_t Animal = 1;
// The two virus paths, the first at FirstVirus.
inline constexpr int32_t FirstVirus = 11;
inline constexpr int32_t VirusCount = 2;

}  // namespace selvara::HexTerrainItems
