/*
 * Checks how vertex layouts are declared, how a vertex array joins them to a program, and how
 * buffer contents are written and read. A VertexBuffer gets its stride and attributes first and
 * its GL buffer from create; createVertexArray then matches its semantics against the program's
 * inputs. Results are checked by recorded GL calls and by asking GL for its bindings.
 */
#include "engine/gpu/BufferObject.h"

#include "engine/gpu/VertexArrayObject.h"
#include "support/GlPrograms.h"
#include "support/GlTest.h"

using namespace greyfern;
using selvara::test::GlCallRecorder;
using selvara::test::GlRecording;

namespace {

TEST(VertexBufferTest, AttributesMustFitTheStrideAndNumberAtMostFive) {
    Ref<VertexBuffer> buffer(new VertexBuffer);
    buffer->stride = 32;
    EXPECT_FALSE(buffer->addAttribute(AttributeSemantic::Position, -1, 3));
    EXPECT_FALSE(buffer->addAttribute(AttributeSemantic::Position, 33, 3));
    EXPECT_TRUE(buffer->addAttribute(AttributeSemantic::Position, 32, 3));
    // Position at 32 was the first attribute stored and these four make five, so the Color below
    // is refused by the limit and not by its offset of 0. A repeated semantic is accepted.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(buffer->addAttribute(AttributeSemantic::Normal, 0, 3));
    EXPECT_FALSE(buffer->addAttribute(AttributeSemantic::Color, 0, 4));
    EXPECT_EQ(buffer->attributeCount, 5);
}

class VertexArrayTest : public selvara::test::GlTest {};

TEST_F(VertexArrayTest, ConnectsOnlyDeclaredSemanticsAndKeepsIndexSize) {
    Ref<Program> program = selvara::test::linkProgram(R"(#version 330 core
in vec3 POSITION;
void main() { gl_Position = vec4(POSITION, 1.0); }
)",
                                                      "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    ASSERT_TRUE(program);
    Ref<VertexBuffer> vertices(new VertexBuffer);
    vertices->stride = 52;
    vertices->addAttribute(AttributeSemantic::Position, 0, 3);
    vertices->addAttribute(AttributeSemantic::Normal, 12, 3);
    vertices->addAttribute(AttributeSemantic::Tangent, 24, 4);
    vertices->addAttribute(AttributeSemantic::TexCoord, 40, 2);
    vertices->addAttribute(AttributeSemantic::Color, 48, 4);
    ASSERT_TRUE(vertices->create());
    EXPECT_FALSE(vertices->create());
    {
        GlRecording recording;
        Ref<VertexArrayObject> plain = createVertexArray(program, vertices, nullptr);
        // Five semantics are declared in the buffer but the program reads only POSITION, so one
        // array is enabled.
        EXPECT_EQ(GlCallRecorder::count("glEnableVertexAttribArray"), 1);
        // With no index buffer the array falls back to two-byte indices.
        EXPECT_EQ(plain->indexSize, 2);
        GLint bound = -1;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        EXPECT_EQ(bound, 0);
    }
    Ref<IndexBuffer> indices(new IndexBuffer);
    indices->indexSize = 4;
    indices->create();
    Ref<VertexArrayObject> indexed = createVertexArray(program, vertices, indices);
    EXPECT_EQ(indexed->indexSize, 4);
    // GL keeps the index buffer binding inside the vertex array, so binding the array alone must
    // bring it back.
    glBindVertexArray(indexed->name);
    GLint element = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
    EXPECT_EQ(GLuint(element), indices->name);
    glBindVertexArray(0);
}

TEST_F(VertexArrayTest, BufferDataRoundTrips) {
    Ref<VertexBuffer> buffer(new VertexBuffer);
    buffer->create();
    buffer->bind();
    const float values[4] = {1, 2, 3, 4};
    buffer->setData(sizeof values, values, BufferUsage::DynamicDraw);
    EXPECT_EQ(buffer->usage, BufferUsage::DynamicDraw);
    auto* mapped = static_cast<float*>(buffer->map());
    ASSERT_NE(mapped, nullptr);
    mapped[2] = 9;
    // GL refuses to read a buffer's data while it is mapped, so the unmap has to come before
    // glGetBufferSubData.
    buffer->unmap();
    float back[4] = {};
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof back, back);
    EXPECT_EQ(back[1], 2);
    EXPECT_EQ(back[2], 9);
    buffer->unbind();
}

}  // namespace
