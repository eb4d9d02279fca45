#pragma once
// The tiles and spikes of the terrain's hexagon placement file, sorted and turned into the instance
// texels the two hexagon programs read. Low, gentle ground (below height 15, normal within about 45
// degrees of +Y) gets a tile lying along the terrain's normal, shrinking away towards height 15;
// everything else gets a spike. No GL here: the part uploads the two lists.
//
// File layout (little-endian): a 4-byte tag (not checked), an unsigned 32-bit record count N, then N
// records of eight float32: position P (x, y, z, size variation w) and normal Q (x, y, z, unused).
// The count is checked against the file's real size before any storage is made for it.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace selvara {

// One instance: two RGBA32F texels, (x, y, z, scale) and (unit rotation axis, angle in radians).
struct HexagonInstance {
    float position[4];
    float rotation[4];
};

class HexagonPlacements {
public:
    static constexpr int32_t RecordSize = 32;
    static constexpr int32_t HeaderSize = 8;
    // Tiles stay below this height.
    static constexpr float TileHeightLimit = 15.0f;
    // Tiles need |normal.y| above this.
    static constexpr float TileFlatness = 0.7f;

    struct Placed {
        bool tile;
        HexagonInstance instance;
    };

    // One record: scale from w, rotation that turns +Y onto the normal, tile or spike, and the tile's
    // scale fading out over the last quarter of the height below the limit.
    static Placed place(const float p[4], const float q[4]);

    // False, with `problem` saying why, when the file cannot be opened, its count is 0, its records
    // do not fit in it, or either list would be empty. Lists are cleared first.
    bool read(const std::string& path);
    // The same from a stream that starts at the file's first byte.
    bool read(std::istream& in);

    std::vector<HexagonInstance> tiles;
    std::vector<HexagonInstance> spikes;
    std::string problem;
};

}  // namespace selvara
