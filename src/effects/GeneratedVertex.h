#pragma once
// The 32-byte vertex of every generated mesh (pipes, worms, roads): POSITION (3 floats at 0), NORMAL
// (3 floats at 12), TEXCOORD (2 floats at 24). Generators write it straight into mapped buffers, so
// the struct is the buffer layout.
#include <cstdint>

#include "engine/gpu/BufferObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace selvara {

struct GeneratedVertex {
    greyfern::Vector3 position;
    greyfern::Vector3 normal;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(GeneratedVertex) == 32, "generated meshes use a 32-byte vertex");

// A vertex buffer with the generated-vertex layout and room for count vertices, no data. Left unbound.
greyfern::Ref<greyfern::VertexBuffer> createGeneratedVertexBuffer(uint32_t count, greyfern::BufferUsage usage);

// An index buffer of count elements of indexSize bytes (2 or 4), no data. Left unbound.
greyfern::Ref<greyfern::IndexBuffer> createIndexBuffer(uint32_t count, int32_t indexSize,
                                                       greyfern::BufferUsage usage);

}  // namespace selvara
