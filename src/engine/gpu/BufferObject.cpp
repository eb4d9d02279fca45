/*
 * Turns the buffer enums into GL constants and carries out creation, storage, writing and mapping
 * for one GL name per object. create must come before the other operations, which need a name, and
 * setData must size the storage before write or map touches it. Data moves through the copy-write
 * point, while bind and unbind use the target chosen by the buffer's kind.
 */
#include "engine/gpu/BufferObject.h"

#include "engine/core/Assert.h"

namespace greyfern {

// The enum value is the table index, so both must keep one order: Uniform is 4 and gives
// GL_UNIFORM_BUFFER.
GLenum bufferTarget(BufferKind kind) {
    static const GLenum table[] = {GL_ARRAY_BUFFER,   GL_ELEMENT_ARRAY_BUFFER,     GL_PIXEL_PACK_BUFFER,
                                   GL_PIXEL_UNPACK_BUFFER, GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER,
                                   GL_TEXTURE_BUFFER};
    const auto index = static_cast<size_t>(kind);
    GF_ASSERT(index < 7);
    return table[index];
}

GLenum toGL(BufferUsage usage) {
    static const GLenum table[] = {GL_STREAM_DRAW, GL_STREAM_READ, GL_STREAM_COPY,  GL_STATIC_DRAW, GL_STATIC_READ,
                                   GL_STATIC_COPY, GL_DYNAMIC_DRAW, GL_DYNAMIC_READ, GL_DYNAMIC_COPY};
    const auto index = static_cast<size_t>(usage);
    GF_ASSERT(index < 9);
    return table[index];
}

BufferObject::BufferObject(BufferKind bufferKind) : kind(bufferKind) {}

BufferObject::~BufferObject() {
    if (name != 0) glDeleteBuffers(1, &name);
}

bool BufferObject::create() {
    if (name != 0) return false;
    glGenBuffers(1, &name);
    GF_ASSERT(name != 0);
    return true;
}

void BufferObject::bind() const {
    GF_ASSERT(name != 0);
    glBindBuffer(bufferTarget(kind), name);
}

void BufferObject::unbind() const {
    GF_ASSERT(name != 0);
    glBindBuffer(bufferTarget(kind), 0);
}

void BufferObject::setData(size_t size, const void* data, BufferUsage newUsage) {
    GF_ASSERT(name != 0);
    usage = newUsage;
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    // Replaces the whole storage and drops earlier contents; null data leaves the new bytes
    // undefined.
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(size), data, toGL(usage));
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void BufferObject::write(const void* data, size_t size) {
    GF_ASSERT(name != 0);
    if (size == 0) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(size), data);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void* BufferObject::map() {
    GF_ASSERT(name != 0);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    return glMapBuffer(GL_COPY_WRITE_BUFFER, GL_WRITE_ONLY);
}

void BufferObject::unmap() {
    // Bound again because another map may have taken the copy-write point since, and glUnmapBuffer
    // acts on whatever is bound there.
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

VertexBuffer::VertexBuffer() : BufferObject(BufferKind::Array) {}

bool VertexBuffer::addAttribute(AttributeSemantic semantic, int32_t offset, int32_t components) {
    // With stride still 0 only offset 0 passes; with stride 20, offset 12 is stored and 24
    // refused.
    if (attributeCount >= MaxAttributes || offset < 0 || offset > stride) return false;
    attributes[attributeCount++] = {semantic, offset, components};
    return true;
}

IndexBuffer::IndexBuffer() : BufferObject(BufferKind::ElementArray) {}

}  // namespace greyfern
