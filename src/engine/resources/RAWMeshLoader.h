#pragma once
// The engine's own mesh format (.rmsh): four tagged chunks, version 0x0101 each, little-endian:
//   "RMSH" version
//   "VTXA" version flags(u32) vertexCount(u32) vertexData[count * stride]
//   "IDX " version indexSize(u16: 2 or 4) indexCount(u32) indices[count * size]
//   "IBIN" version rangeCount(u32) ranges[count] of six i32 (a MeshRange)
// Flags select position 0x01 (3 floats), normal 0x02 (3), tangent 0x04 (4), texture coordinate 0x08
// (2), colour 0x10 (4 bytes), packed in that order. Trailing bytes are ignored. Parsing needs no GL
// context; the data is uploaded exactly as stored. Every range is checked before anything is
// uploaded: a known primitive, inside the index buffer, vertices inside the vertex buffer, and indices
// within the range's own vertices, so that no draw of a loaded mesh can read past its buffers. A file
// that fails a check loads as nothing, and load records why (ranges counted from 0).
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Mesh.h"
#include "engine/resources/MeshLoader.h"

namespace greyfern {

struct RawMeshData {
    uint32_t flags = 0;
    int32_t stride = 0;
    std::vector<VertexAttribute> attributes;
    uint32_t vertexCount = 0;
    std::vector<uint8_t> vertexData;
    int32_t indexSize = 2;
    uint32_t indexCount = 0;
    std::vector<uint8_t> indexData;
    std::vector<MeshRange> ranges;
};

class RAWMeshLoader : public MeshLoader {
public:
    RAWMeshLoader();

    // Not supported: empty reference.
    Ref<Mesh> loadFromMemory(const void* data, size_t size) override;
    Ref<Mesh> loadFromStream(std::istream& stream) override;
    Ref<Mesh> load(const std::string& path) override;

    // Reads the four chunks from the stream's position and checks the ranges; no GL call. On failure
    // why, when given, says what is wrong in words that follow the file's name.
    static bool parse(std::istream& stream, RawMeshData& mesh, std::string* why = nullptr);
    // Vertex stride and attribute layout of the flags (stride 0 when no attribute is selected).
    static int32_t layout(uint32_t flags, std::vector<VertexAttribute>* attributes);
    // Uploads the parsed data into static buffers.
    static Ref<Mesh> createMesh(const RawMeshData& mesh);
};

}  // namespace greyfern
