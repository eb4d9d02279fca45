#include "engine/gpu/VertexArrayObject.h"

#include <cstdint>

#include "engine/core/Assert.h"

namespace greyfern {

VertexArrayObject::~VertexArrayObject() {
    if (name != 0) glDeleteVertexArrays(1, &name);
}

Ref<VertexArrayObject> createVertexArray(const Ref<Program>& program, const Ref<VertexBuffer>& vertexBuffer,
                                         const Ref<IndexBuffer>& indexBuffer) {
    GF_ASSERT(program);
    GF_ASSERT(vertexBuffer);
    Ref<VertexArrayObject> vertexArray(new VertexArrayObject);
    GLint previous = 0, previousBuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    glGenVertexArrays(1, &vertexArray->name);
    GF_ASSERT(vertexArray->name != 0);
    glBindVertexArray(vertexArray->name);
    vertexBuffer->bind();
    for (int32_t i = 0; i < vertexBuffer->attributeCount; ++i) {
        const VertexAttribute& attribute = vertexBuffer->attributes[i];
        if (!program->hasAttribute(attribute.semantic)) continue;
        const AttributeInfo& input = program->attribute(attribute.semantic);
        glVertexAttribPointer(GLuint(input.location), input.components, input.type, GL_FALSE, vertexBuffer->stride,
                              reinterpret_cast<const void*>(intptr_t(attribute.offset)));
        glEnableVertexAttribArray(GLuint(input.location));
    }
    if (indexBuffer) {
        GF_ASSERT(indexBuffer->indexSize == 2 || indexBuffer->indexSize == 4);
        indexBuffer->bind();
        vertexArray->indexSize = indexBuffer->indexSize;
    }
    // The element buffer belongs to the new array and leaves with it; the array bound before (the
    // device's, which it remembers as bound) is bound again unchanged, and so is the array buffer.
    glBindVertexArray(GLuint(previous));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
    return vertexArray;
}

}  // namespace greyfern
