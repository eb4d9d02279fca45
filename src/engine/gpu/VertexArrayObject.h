#pragma once
// A GL vertex array object recording one vertex buffer's layout for one program's attribute locations
// (and optionally an index buffer). Drawing it with a program whose locations differ is the caller's
// responsibility. Deleted with its last reference; GL thread only.
#include <cstdint>

#include "engine/gpu/BufferObject.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/Program.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace greyfern {

class VertexArrayObject : public Object {
public:
    VertexArrayObject() = default;
    ~VertexArrayObject() override;

    GLuint name = 0;
    // Bytes per index of the index buffer it was built with: 2 or 4.
    int32_t indexSize = 2;
};

// Builds a vertex array connecting the buffer's attributes to the program's attributes of the same
// semantic; attributes the program does not declare are skipped. Program and vertex buffer must not
// be null. Leaves the vertex array bound before bound again and no vertex buffer bound.
Ref<VertexArrayObject> createVertexArray(const Ref<Program>& program, const Ref<VertexBuffer>& vertexBuffer,
                                         const Ref<IndexBuffer>& indexBuffer);

}  // namespace greyfern
