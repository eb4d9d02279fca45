#pragma once
// What a GL buffer holds, read back for a test: its size and its first elements.
#include <cstddef>
#include <vector>

#include "engine/gpu/BufferObject.h"
#include "engine/gpu/GL.h"

namespace selvara::test {

// The buffer's storage in bytes.
inline GLint bufferSize(greyfern::BufferObject& buffer) {
    GLint size = 0;
    buffer.bind();
    glGetBufferParameteriv(bufferTarget(buffer.kind), GL_BUFFER_SIZE, &size);
    buffer.unbind();
    return size;
}

// The buffer's first count elements of type T.
template <class T>
std::vector<T> readBuffer(greyfern::BufferObject& buffer, size_t count) {
    std::vector<T> data(count);
    buffer.bind();
    glGetBufferSubData(bufferTarget(buffer.kind), 0, GLsizeiptr(count * sizeof(T)), data.data());
    buffer.unbind();
    return data;
}

}  // namespace selvara::test
