/*
 * Allocates vertex and index storage for generated meshes, sized up front and without contents, so
 * a generator must fill it before anything is drawn from it.
 */
#include "effects/GeneratedVertex.h"

#include <cstddef>

#include "engine/core/Assert.h"

namespace selvara {

using greyfern::AttributeSemantic;
using greyfern::BufferUsage;
using greyfern::IndexBuffer;
using greyfern::Ref;
using greyfern::VertexBuffer;

Ref<VertexBuffer> createGeneratedVertexBuffer(uint32_t count, BufferUsage usage) {
    Ref<VertexBuffer> buffer(new VertexBuffer());
    buffer->create();
    buffer->stride = sizeof(GeneratedVertex);
    // Offsets come from the struct itself, so the attributes follow its fields if they move.
    buffer->addAttribute(AttributeSemantic::Position, offsetof(GeneratedVertex, position), 3);
    buffer->addAttribute(AttributeSemantic::Normal, offsetof(GeneratedVertex, normal), 3);
    buffer->addAttribute(AttributeSemantic::TexCoord, offsetof(GeneratedVertex, u), 2);
    buffer->setData(size_t(count) * sizeof(GeneratedVertex), nullptr, usage);
    return buffer;
}

Ref<IndexBuffer> createIndexBuffer(uint32_t count, int32_t indexSize, BufferUsage usage) {
    GF_ASSERT(indexSize == 2 || indexSize == 4);
    Ref<IndexBuffer> buffer(new IndexBuffer());
    buffer->create();
    buffer->indexSize = indexSize;
    // Both factors are widened before multiplying, so a large count cannot wrap in 32 bits.
    buffer->setData(size_t(count) * size_t(indexSize), nullptr, usage);
    return buffer;
}

}  // namespace selvara
