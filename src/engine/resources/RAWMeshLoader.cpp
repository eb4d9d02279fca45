#include "engine/resources/RAWMeshLoader.h"

#include <cstring>
#include <fstream>

#include "engine/resources/StreamReading.h"

namespace greyfern {

namespace {

constexpr uint16_t ChunkVersion = 0x0101;
constexpr size_t RangeBytes = 24;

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

const StreamLayout streams[] = {
    {0x01, AttributeSemantic::Position, 3, 12}, {0x02, AttributeSemantic::Normal, 3, 12},
    {0x04, AttributeSemantic::Tangent, 4, 16},  {0x08, AttributeSemantic::TexCoord, 2, 8},
    {0x10, AttributeSemantic::Color, 4, 4},
};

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
    if (!file) return nullptr;
    return loadFromStream(file);
}

int32_t RAWMeshLoader::layout(uint32_t flags, std::vector<VertexAttribute>* attributes) {
    int32_t stride = 0;
    for (const StreamLayout& stream : streams) {
        if (!(flags & stream.flag)) continue;
        if (attributes) attributes->push_back({stream.semantic, stride, stream.components});
        stride += stream.bytes;
    }
    return stride;
}

bool RAWMeshLoader::parse(std::istream& in, RawMeshData& mesh) {
    mesh = RawMeshData();
    if (!readChunkHeader(in, "RMSH")) return false;

    if (!readChunkHeader(in, "VTXA") || !readU32(in, mesh.flags) || !readU32(in, mesh.vertexCount)) return false;
    mesh.stride = layout(mesh.flags & 0xFF, &mesh.attributes);
    if (mesh.stride == 0) return false;
    if (!readBlock(in, uint64_t(mesh.vertexCount) * uint64_t(mesh.stride), mesh.vertexData)) return false;

    uint16_t indexSize = 0;
    if (!readChunkHeader(in, "IDX ") || !readU16(in, indexSize) || !readU32(in, mesh.indexCount)) return false;
    if (indexSize != 2 && indexSize != 4) return false;
    mesh.indexSize = indexSize;
    if (!readBlock(in, uint64_t(mesh.indexCount) * indexSize, mesh.indexData)) return false;

    uint32_t rangeCount = 0;
    if (!readChunkHeader(in, "IBIN") || !readU32(in, rangeCount)) return false;
    std::vector<uint8_t> rangeBytes;
    if (!readBlock(in, uint64_t(rangeCount) * RangeBytes, rangeBytes)) return false;
    mesh.ranges.resize(rangeCount);
    for (uint32_t i = 0; i < rangeCount; ++i) {
        const uint8_t* r = rangeBytes.data() + size_t(i) * RangeBytes;
        MeshRange& range = mesh.ranges[i];
        range.firstIndex = int32_t(loadU32(r));
        range.reserved = int32_t(loadU32(r + 4));
        range.indexCount = int32_t(loadU32(r + 8));
        range.minVertex = int32_t(loadU32(r + 12));
        range.maxVertex = int32_t(loadU32(r + 16));
        range.primitive = int32_t(loadU32(r + 20));
    }
    return true;
}

Ref<Mesh> RAWMeshLoader::createMesh(const RawMeshData& data) {
    Ref<VertexBuffer> vertices(new VertexBuffer);
    vertices->stride = data.stride;
    for (const VertexAttribute& attribute : data.attributes)
        vertices->addAttribute(attribute.semantic, attribute.offset, attribute.components);
    vertices->create();
    vertices->bind();
    vertices->setData(data.vertexData.size(), data.vertexData.data(), BufferUsage::StaticDraw);
    vertices->unbind();

    Ref<IndexBuffer> indices(new IndexBuffer);
    indices->indexSize = data.indexSize;
    indices->create();
    indices->bind();
    indices->setData(data.indexData.size(), data.indexData.data(), BufferUsage::StaticDraw);
    indices->unbind();

    Ref<Mesh> mesh(new Mesh);
    mesh->setVertexBuffer(vertices);
    mesh->setIndexBuffer(indices);
    mesh->setRanges(data.ranges);
    return mesh;
}

}  // namespace greyfern
