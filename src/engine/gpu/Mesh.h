#pragma once
// The loaded form of a mesh: one interleaved vertex buffer, one index buffer and a table of index
// ranges, each range one draw call. Produced by the mesh loader and by the procedural geometry
// builders; model nodes bind its buffers and drawables draw its ranges. The mesh owns its ranges.
#include <cstdint>
#include <vector>

#include "engine/gpu/BufferObject.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace greyfern {

// Six signed 32-bit integers, in the order stored in mesh files.
struct MeshRange {
    int32_t firstIndex = 0;
    int32_t reserved = 0;
    int32_t indexCount = 0;
    int32_t minVertex = 0;
    int32_t maxVertex = 0;
    // GL primitive mode value, 0 to 13, used directly as the GL enum.
    int32_t primitive = 0;

    bool operator==(const MeshRange&) const = default;
};

class Mesh : public Object {
public:
    void setVertexBuffer(const Ref<VertexBuffer>& buffer) { vertexBuffer = buffer; }
    void setIndexBuffer(const Ref<IndexBuffer>& buffer) { indexBuffer = buffer; }
    void setRanges(std::vector<MeshRange> newRanges) { ranges = std::move(newRanges); }
    int32_t rangeCount() const { return int32_t(ranges.size()); }

    Ref<VertexBuffer> vertexBuffer;
    Ref<IndexBuffer> indexBuffer;
    std::vector<MeshRange> ranges;
};

}  // namespace greyfern
