// Feeds arbitrary bytes to the reader of the terrain's tile and spike placement file
// ("data/models/terrain_hex-1.hexa"): a tag, a count, then that many eight-float records sorted into
// tiles and spikes. The reader takes a path, so each input goes through one scratch file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/parts/HexagonPlacements.h"

namespace {

const std::string& scratchPath() {
    static const std::string path = "/tmp/hex-placement-fuzz-" + std::to_string(::getpid()) + ".hexa";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (!file) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    selvara::HexagonPlacements placements;
    const bool read = placements.read(scratchPath());
    const size_t placed = placements.tiles.size() + placements.spikes.size();
    // Every record placed is one the input held in full; a failure says why.
    if (read && (placed == 0 || size < selvara::HexagonPlacements::HeaderSize ||
                 placed > (size - selvara::HexagonPlacements::HeaderSize) / selvara::HexagonPlacements::RecordSize))
        std::abort();
    if (!read && placements.problem.empty()) std::abort();
    return 0;
}
