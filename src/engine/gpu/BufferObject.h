#pragma once
// GL buffer objects. A VertexBuffer describes its layout only by attribute semantics and byte offsets:
// how many components of which type GL reads comes from the program that draws it, so one buffer
// feeds any program declaring a subset of its semantics. Created empty (name 0); `create` makes the
// GL name. Every operation needs the GL context current on the calling thread.
#include <cstddef>
#include <cstdint>

#include "engine/gpu/GL.h"
#include "engine/gpu/Program.h"
#include "engine/core/Object.h"

namespace greyfern {

enum class BufferKind : int32_t {
    Array = 0,
    ElementArray = 1,
    PixelPack = 2,
    PixelUnpack = 3,
    Uniform = 4,
    TransformFeedback = 5,
    Texture = 6,
};

enum class BufferUsage : int32_t {
    StreamDraw = 0,
    StreamRead = 1,
    StreamCopy = 2,
    StaticDraw = 3,
    StaticRead = 4,
    StaticCopy = 5,
    DynamicDraw = 6,
    DynamicRead = 7,
    DynamicCopy = 8,
};

GLenum bufferTarget(BufferKind kind);
GLenum toGL(BufferUsage usage);

class BufferObject : public Object {
public:
    explicit BufferObject(BufferKind kind);
    ~BufferObject() override;

    // Generates the GL name; false (and no change) when the buffer already has one.
    bool create();
    // To the buffer's own target: the device's binds (bindVertexBuffer, bindIndexBuffer).
    void bind() const;
    void unbind() const;
    // Storage, writing and mapping go through the copy-write binding point, which no vertex array,
    // draw or texture reads: none of the bindings the device remembers moves, so its caches keep
    // holding what the driver holds, and nobody needs to bind the buffer first. The point is left
    // empty after each, so no call repeats the buffer it already holds.
    void setData(size_t size, const void* data, BufferUsage usage);
    // The first `size` bytes of the storage set by setData.
    void write(const void* data, size_t size);
    // Write-only mapping: map, write, unmap (which may follow another buffer's map).
    void* map();
    void unmap();

    BufferKind kind;
    BufferUsage usage = BufferUsage::StaticDraw;
    GLuint name = 0;
};

struct VertexAttribute {
    AttributeSemantic semantic = AttributeSemantic::Position;
    int32_t offset = 0;
    // The count the creator declared; GL receives the program's count instead.
    int32_t components = 0;
};

class VertexBuffer : public BufferObject {
public:
    static constexpr int32_t MaxAttributes = 5;

    VertexBuffer();

    // Refuses (false, nothing stored) a sixth attribute or an offset outside [0, stride].
    bool addAttribute(AttributeSemantic semantic, int32_t offset, int32_t components);

    VertexAttribute attributes[MaxAttributes];
    int32_t attributeCount = 0;
    // Set by the creator before attributes are added.
    int32_t stride = 0;
};

class IndexBuffer : public BufferObject {
public:
    IndexBuffer();

    // Bytes per index: 2 or 4.
    int32_t indexSize = 2;
};

}  // namespace greyfern
