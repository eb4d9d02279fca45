// Feeds arbitrary bytes to the .rmsh parser: it must fail cleanly, never over-read or over-allocate.
#include <cstddef>
#include <cstdint>

#include "engine/resources/MemoryStream.h"
#include "engine/resources/RAWMeshLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    greyfern::MemoryStream stream(data, size);
    greyfern::RawMeshData mesh;
    greyfern::RAWMeshLoader::parse(stream, mesh);
    return 0;
}
