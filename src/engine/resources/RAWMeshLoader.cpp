/*
 * Turns a chunked binary mesh into GPU buffers in two stages: parse fills a RawMeshData from the
 * stream, then createMesh uploads it. The chunks are read in one fixed order, because the counts
 * in each header size the block behind it and the range checks need the vertex count and the
 * indices already in place. Loading from a path and from a stream share both stages, but only the
 * path version reports why a mesh was refused.
 */
#include "engine/resources/RAWMeshLoader.h"

#include <cstring>
#include <fstream>
#include <string>

#include "engine/core/LoadReport.h"
#include "engine/resources/StreamReading.h"

namespace greyfern {

namespace {

constexpr uint16_t ChunkVersion = 0x0101;
constexpr size_t RangeBytes = 24;

// The header is consumed even when it doesn't match, so parse gives up on a mismatch instead of
// trying another tag. The array type admits only four-character literals, hence the trailing space
// in the index chunk's tag.
bool readChunkHeader(std::istream& in, const char (&tag)[5]) {
    char read[4];
    uint16_t version = 0;
    if (!readBytes(in, read, 4) || !readU16(in, version)) return false;
    return std::memcmp(read, tag, 4) == 0 && version == ChunkVersion;
}

struct StreamLayout {
    uint32_t flag;
    AttributeSemantic semantic;
    int32_t components;
    int32_t bytes;
};

// Row order is packing order: layout walks the table from the top, so moving a row shifts the
// offsets in files that combine those streams.
const StreamLayout streams[] = {
    {0x01, AttributeSemantic::Position, 3, 12}, {0x02, AttributeSemantic::Normal, 3, 12},
    {0x04, AttributeSemantic::Tangent, 4, 16},  {0x08, AttributeSemantic::TexCoord, 2, 8},
    {0x10, AttributeSemantic::Color, 4, 4},
};

// Highest GL primitive mode a range may name (GL_TRIANGLE_STRIP_ADJACENCY).
constexpr int32_t LastPrimitive = 13;

// The constant false lets a check record its reason and return in one statement.
bool fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

// Does no bounds check: checkRange calls it only after the range is known to end inside the index
// buffer.
uint32_t indexAt(const RawMeshData& mesh, size_t i) {
    const uint8_t* at = mesh.indexData.data() + i * size_t(mesh.indexSize);
    return mesh.indexSize == 2 ? loadU16(at) : loadU32(at);
}

// A range is drawn with glDrawRangeElements over [minVertex, maxVertex]: it must lie inside the index
// buffer, name vertices inside the vertex buffer, and every index it draws must keep to the vertices
// it names, or the draw would read past the buffers.
bool checkRange(const RawMeshData& mesh, size_t number, std::string* why) {
    const MeshRange& r = mesh.ranges[number];
    const std::string range = "range " + std::to_string(number);
    if (r.primitive < 0 || r.primitive > LastPrimitive)
        return fail(why, range + " has primitive " + std::to_string(r.primitive) + ", which is no GL primitive (0-13)");
    if (r.firstIndex < 0 || r.indexCount < 0) return fail(why, range + " has a negative first index or count");
    // Summed in 64 bits, since a first index of 2147483647 plus a count of 1 would overflow
    // int32_t.
    if (int64_t(r.firstIndex) + r.indexCount > int64_t(mesh.indexCount))
        return fail(why, range + " ends past the index buffer");
    if (r.minVertex < 0 || r.minVertex > r.maxVertex)
        return fail(why, range + " has its vertices from " + std::to_string(r.minVertex) + " to " +
                             std::to_string(r.maxVertex));
    // A range without indices draws nothing, so its vertices may lie outside the buffer: 0 to 0
    // passes even in a mesh with no vertices.
    if (r.indexCount == 0) return true;
    // Testing the upper end is enough, because minVertex is already known to be no larger and not
    // negative.
    if (uint32_t(r.maxVertex) >= mesh.vertexCount) return fail(why, range + " reaches past the vertex buffer");
    for (size_t i = size_t(r.firstIndex); i < size_t(r.firstIndex) + size_t(r.indexCount); ++i) {
        const uint32_t index = indexAt(mesh, i);
        if (index < uint32_t(r.minVertex) || index > uint32_t(r.maxVertex))
            return fail(why, range + " draws vertex " + std::to_string(index) + ", outside its vertices " +
                                 std::to_string(r.minVertex) + " to " + std::to_string(r.maxVertex));
    }
    return true;
}

}  // namespace

RAWMeshLoader::RAWMeshLoader() : MeshLoader("rmsh:RMSH") {}

Ref<Mesh> RAWMeshLoader::loadFromMemory(const void*, size_t) { return nullptr; }

Ref<Mesh> RAWMeshLoader::loadFromStream(std::istream& stream) {
    RawMeshData data;
    if (!parse(stream, data)) return nullptr;
    return createMesh(data);
}

Ref<Mesh> RAWMeshLoader::load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        LoadReport::problem(path, "is missing or cannot be opened");
        return nullptr;
    }
    RawMeshData data;
    std::string why;
    if (!parse(file, data, &why)) {
        LoadReport::problem(path, why);
        return nullptr;
    }
    return createMesh(data);
}

// Each selected stream starts where the previous one ended: flags 0x09 put the position at 0 and
// the texture coordinate at 12, for a stride of 20. A null attributes pointer yields the stride
// alone.
int32_t RAWMeshLoader::layout(uint32_t flags, std::vector<VertexAttribute>* attributes) {
    int32_t stride = 0;
    for (const StreamLayout& stream : streams) {
        if (!(flags & stream.flag)) continue;
        if (attributes) attributes->push_back({stream.semantic, stride, stream.components});
        stride += stream.bytes;
    }
    return stride;
}

bool RAWMeshLoader::parse(std::istream& in, RawMeshData& mesh, std::string* why) {
    mesh = RawMeshData();
    if (!readChunkHeader(in, "RMSH")) return fail(why, "is not a mesh file of version 0x0101");

    if (!readChunkHeader(in, "VTXA") || !readU32(in, mesh.flags) || !readU32(in, mesh.vertexCount))
        return fail(why, "has no vertex chunk of version 0x0101");
    // Only the low eight bits select streams, and bits without a table row add nothing: 0x20 alone
    // gives stride 0 and is refused.
    mesh.stride = layout(mesh.flags & 0xFF, &mesh.attributes);
    if (mesh.stride == 0) return fail(why, "selects no vertex attribute");
    if (!readBlock(in, uint64_t(mesh.vertexCount) * uint64_t(mesh.stride), mesh.vertexData))
        return fail(why, "ends inside its vertices");

    uint16_t indexSize = 0;
    if (!readChunkHeader(in, "IDX ") || !readU16(in, indexSize) || !readU32(in, mesh.indexCount))
        return fail(why, "has no index chunk of version 0x0101");
    // Has to precede any use of the size, as indexAt reads every size other than 2 as four bytes.
    if (indexSize != 2 && indexSize != 4) return fail(why, "has indices of " + std::to_string(indexSize) + " bytes");
    mesh.indexSize = indexSize;
    if (!readBlock(in, uint64_t(mesh.indexCount) * indexSize, mesh.indexData))
        return fail(why, "ends inside its indices");

    uint32_t rangeCount = 0;
    if (!readChunkHeader(in, "IBIN") || !readU32(in, rangeCount))
        return fail(why, "has no range chunk of version 0x0101");
    std::vector<uint8_t> rangeBytes;
    if (!readBlock(in, uint64_t(rangeCount) * RangeBytes, rangeBytes)) return fail(why, "ends inside its ranges");
    // Sized only after the range bytes were read, so a count the stream can't back fails before
    // this allocation.
    mesh.ranges.resize(rangeCount);
    for (uint32_t i = 0; i < rangeCount; ++i) {
        const uint8_t* r = rangeBytes.data() + size_t(i) * RangeBytes;
        MeshRange& range = mesh.ranges[i];
        // The fields are stored signed: 0xFFFFFFFF becomes -1, which checkRange then refuses for
        // the first index, the count, minVertex and the primitive.
        range.firstIndex = int32_t(loadU32(r));
        range.reserved = int32_t(loadU32(r + 4));
        range.indexCount = int32_t(loadU32(r + 8));
        range.minVertex = int32_t(loadU32(r + 12));
        range.maxVertex = int32_t(loadU32(r + 16));
        range.primitive = int32_t(loadU32(r + 20));
    }
    for (size_t i = 0; i < mesh.ranges.size(); ++i)
        if (!checkRange(mesh, i, why)) return false;
    return true;
}

// Expects data that parse has accepted, since nothing is checked again before the upload.
Ref<Mesh> RAWMeshLoader::createMesh(const RawMeshData& data) {
    Ref<VertexBuffer> vertices(new VertexBuffer);
    vertices->stride = data.stride;
    for (const VertexAttribute& attribute : data.attributes)
        vertices->addAttribute(attribute.semantic, attribute.offset, attribute.components);
    vertices->create();
    vertices->setData(data.vertexData.size(), data.vertexData.data(), BufferUsage::StaticDraw);

    Ref<IndexBuffer> indices(new IndexBuffer);
    indices->indexSize = data.indexSize;
    indices->create();
    indices->setData(data.indexData.size(), data.indexData.data(), BufferUsage::StaticDraw);

    Ref<Mesh> mesh(new Mesh);
    mesh->setVertexBuffer(vertices);
    mesh->setIndexBuffer(indices);
    mesh->setRanges(data.ranges);
    return mesh;
}

}  // namespace greyfern
