// Feeds arbitrary bytes to the reader of the terrain's tile and spike placement file
// ("data/models/terrain_hex-1.hexa"): a tag, a count, then that many eight-float records sorted into
// tiles and spikes. The count is checked against the bytes there before anything is allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "demo/parts/HexagonPlacements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    selvara::HexagonPlacements placements;
    const bool read = placements.read(in);
    const size_t placed = placements.tiles.size() + placements.spikes.size();
    // Every record placed is one the input held in full; a failure says why.
    if (read && (placed == 0 || size < selvara::HexagonPlacements::HeaderSize ||
                 placed > (size - selvara::HexagonPlacements::HeaderSize) / selvara::HexagonPlacements::RecordSize))
        std::abort();
    if (!read && placements.problem.empty()) std::abort();
    return 0;
}
