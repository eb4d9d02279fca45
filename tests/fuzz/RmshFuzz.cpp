// Feeds arbitrary bytes to the .rmsh parser: it must fail cleanly, never over-read or over-allocate,
// and a mesh it accepts must only hold ranges that draw inside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/resources/MemoryStream.h"
#include "engine/resources/RAWMeshLoader.h"

namespace {

uint32_t indexAt(const greyfern::RawMeshData& mesh, size_t i) {
    const uint8_t* at = mesh.indexData.data() + i * size_t(mesh.indexSize);
    uint32_t value = 0;
    for (int32_t b = mesh.indexSize - 1; b >= 0; --b) value = value << 8 | at[b];
    return value;
}

bool drawsInside(const greyfern::RawMeshData& mesh, const greyfern::MeshRange& r) {
    if (r.primitive < 0 || r.primitive > 13 || r.firstIndex < 0 || r.indexCount < 0) return false;
    if (int64_t(r.firstIndex) + r.indexCount > int64_t(mesh.indexCount)) return false;
    if (r.minVertex < 0 || r.minVertex > r.maxVertex) return false;
    if (r.indexCount == 0) return true;
    if (uint32_t(r.maxVertex) >= mesh.vertexCount) return false;
    for (size_t i = size_t(r.firstIndex); i < size_t(r.firstIndex) + size_t(r.indexCount); ++i)
        if (indexAt(mesh, i) < uint32_t(r.minVertex) || indexAt(mesh, i) > uint32_t(r.maxVertex)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    greyfern::MemoryStream stream(data, size);
    greyfern::RawMeshData mesh;
    if (!greyfern::RAWMeshLoader::parse(stream, mesh)) return 0;
    for (const greyfern::MeshRange& range : mesh.ranges)
        if (!drawsInside(mesh, range)) std::abort();
    return 0;
}
