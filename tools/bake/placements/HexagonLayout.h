#pragma once
// Record layouts of the two hexagon placement files.
//
// "data/hexagons.hex" (the hexagon field): a little-endian unsigned 32-bit count N (16384), then N
// records of four float32, one per hexagon instance, read by the hexagon program as the texel
// hexagon_data[gl_InstanceID]:
//   x, y, z  where the prism stands: its base centre in the field, world units (y lifts the prism so
//            the field rolls in low hills, 0 to 3 units)
//   phase    in [0, 2π): the prism's offset in the field's breathing wave (distance from the centre
//            plus a little noise), added to the program's time-driven angle
// The field is a 128 × 128 grid of hexagons of circumradius 1 with corners on ±x: columns 1.5 apart
// along x, rows √3 apart along z, odd columns shifted by √3 / 2; record k·128 + i is column i of row k;
// the grid is centred on the origin.
//
// "data/models/terrain_hex-1.hexa" (tiles and spikes on the terrain): the tag "HEXA", a little-endian
// unsigned 32-bit count N, then N records of eight float32: the position on the terrain mesh (x, y, z)
// with a size variation w in [0, 1] (the reader makes the scale 1 + w / 4), then the terrain normal
// (x, y, z, 0). Records lie on a hexagon grid of circumradius 1 (the hexagon mesh's own size) over the whole terrain; the reader sorts
// them into tiles (valleys: y below 15, gentle slopes) and spikes (everything else).
#include <cstdint>

namespace selvara::bake {

inline constexpr int HexFieldColumns = 128;
inline constexpr int HexFieldRows = 128;
inline constexpr float HexFieldRadius = 1.0f;
inline constexpr float TerrainHexRadius = 1.0f;

struct HexFieldRecord {
    float x, y, z, phase;
};

struct TerrainHexRecord {
    float x, y, z, w;
    float nx, ny, nz, unused;
};

}  // namespace selvara::bake
