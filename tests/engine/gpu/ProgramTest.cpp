/*
 * Checks what Program learns about itself when it links: sampler units, attributes by semantic,
 * uniforms, uniform blocks and the mask of standard matrices. The tests link small shaders written
 * so that each declared input is used, because GL drops unused ones from its lists. They then
 * compare the program's tables with GL's own answers, or with values worked out from the layout
 * rules. The last two tests cover links that fail.
 */
#include "engine/gpu/Program.h"

#include "support/GlPrograms.h"
#include "support/GlTest.h"

using namespace greyfern;
using selvara::test::GlCallRecorder;
using selvara::test::GlRecording;
using selvara::test::linkProgram;

namespace {

class ProgramTest : public selvara::test::GlTest {};

const char* const positionOnlyVertex = R"(#version 330 core
in vec3 POSITION;
uniform mat4 ModelViewMatrix;
void main() { gl_Position = ModelViewMatrix * vec4(POSITION, 1.0); }
)";

const char* const plainFragment = R"(#version 330 core
out vec4 color;
void main() { color = vec4(1.0); }
)";

TEST_F(ProgramTest, SamplersGetUnitsInDriverOrderAndHoldThem) {
    Ref<Program> program = linkProgram(positionOnlyVertex, R"(#version 330 core
uniform sampler2D diffuse;
uniform sampler2D specular;
uniform sampler2D bump;
out vec4 color;
void main() { color = texture(diffuse, vec2(0.1)) + texture(specular, vec2(0.2)) + texture(bump, vec2(0.3)); }
)");
    ASSERT_TRUE(program);
    ASSERT_EQ(program->samplers.size(), 3u);
    // Units follow the order the driver lists the active uniforms.
    GLint count = 0;
    glGetProgramiv(program->name, GL_ACTIVE_UNIFORMS, &count);
    int32_t expectedUnit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[64];
        GLint size;
        GLenum type;
        glGetActiveUniform(program->name, GLuint(i), sizeof name, nullptr, &size, &type, name);
        const SamplerInfo* sampler = program->findSampler(name);
        // The model-view matrix is listed among the active uniforms too. It is passed over without
        // using up a unit, so the samplers still get 0, 1 and 2.
        if (!sampler) continue;
        EXPECT_EQ(sampler->unit, expectedUnit++) << name;
        EXPECT_EQ(sampler->type, GLenum(GL_SAMPLER_2D));
        GLint held = -1;
        glGetUniformiv(program->name, glGetUniformLocation(program->name, name), &held);
        // The unit must be stored in the GL program as well as in the table, since sampling goes
        // by the value GL holds.
        EXPECT_EQ(held, sampler->unit) << name;
    }
    EXPECT_EQ(expectedUnit, 3);
}

TEST_F(ProgramTest, AttributesAreFoundBySemantic) {
    Ref<Program> program = linkProgram(positionOnlyVertex, plainFragment);
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->hasAttribute(AttributeSemantic::Position));
    for (AttributeSemantic s : {AttributeSemantic::Normal, AttributeSemantic::Color, AttributeSemantic::Tangent,
                                AttributeSemantic::TexCoord, AttributeSemantic::Unknown})
        EXPECT_FALSE(program->hasAttribute(s)) << attributeSemanticName(s);
    const AttributeInfo& position = program->attribute(AttributeSemantic::Position);
    EXPECT_EQ(position.type, GLenum(GL_FLOAT));
    EXPECT_EQ(position.components, 3);
    EXPECT_EQ(position.location, glGetAttribLocation(program->name, "POSITION"));
}

TEST_F(ProgramTest, StandardMatrixMaskHasABitPerDeclaredMatrix) {
    Ref<Program> modelView = linkProgram(positionOnlyVertex, plainFragment);
    ASSERT_TRUE(modelView);
    // ModelViewMatrix has bit 2, so the mask is 4.
    EXPECT_EQ(modelView->standardMatrixMask, 1 << 2);

    Ref<Program> several = linkProgram(R"(#version 330 core
in vec3 POSITION;
in vec3 NORMAL;
uniform mat4 ProjectionMatrix;
uniform mat4 WorldMatrix;
uniform mat3 ViewNormalMatrix;
out vec3 n;
void main() { n = ViewNormalMatrix * NORMAL; gl_Position = ProjectionMatrix * WorldMatrix * vec4(POSITION, 1.0); }
)",
                                       R"(#version 330 core
in vec3 n;
out vec4 color;
void main() { color = vec4(n, 1.0); }
)");
    ASSERT_TRUE(several);
    // Three declared matrices give three bits: 1 + 512 + 8192 = 8705. A mat3 counts like a mat4.
    EXPECT_EQ(several->standardMatrixMask, (1 << 0) | (1 << 9) | (1 << 13));
    EXPECT_EQ(several->findUniform("ViewNormalMatrix")->components, 9);

    Ref<Program> none = linkProgram(R"(#version 330 core
in vec3 POSITION;
void main() { gl_Position = vec4(POSITION, 1.0); }
)",
                                    plainFragment);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->standardMatrixMask, 0);
}

TEST_F(ProgramTest, BlockUniformIsRecordedWithOffsetAndBlockIndex) {
    Ref<Program> program = linkProgram(positionOnlyVertex, R"(#version 330 core
layout(std140) uniform Lighting {
    vec4 ambient;
    vec3 direction;
    float intensity;
};
uniform float exposure;
out vec4 color;
void main() { color = ambient * intensity * exposure + vec4(direction, 0.0); }
)");
    ASSERT_TRUE(program);
    ASSERT_EQ(program->uniformBlocks.count("Lighting"), 1u);
    const UniformBlockInfo& block = program->uniformBlocks.find("Lighting")->second;
    const GLuint index = glGetUniformBlockIndex(program->name, "Lighting");
    // Each block is bound to the binding point with the same number as its index, and GL must
    // report that same binding.
    EXPECT_EQ(block.binding, int32_t(index));
    // Under std140 ambient takes bytes 0 to 15, direction starts at 16 and ends before 28, and
    // intensity fills 28 to 31, which makes 32 in all.
    EXPECT_EQ(block.size, 32);
    GLint binding = -1;
    glGetActiveUniformBlockiv(program->name, index, GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(binding, int32_t(index));

    const UniformInfo* intensity = program->findUniform("intensity");
    ASSERT_NE(intensity, nullptr);
    // For a uniform inside a block, location holds its byte offset and not a GL location. Code
    // that uses it must look at block first.
    EXPECT_EQ(intensity->location, 28);
    EXPECT_EQ(intensity->block, int32_t(index));
    const UniformInfo* direction = program->findUniform("direction");
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->location, 16);
    EXPECT_EQ(direction->components, 3);

    const UniformInfo* exposure = program->findUniform("exposure");
    ASSERT_NE(exposure, nullptr);
    // A block of -1 marks a uniform outside any block, whose location is the one GL gives.
    EXPECT_EQ(exposure->block, -1);
    EXPECT_EQ(exposure->location, glGetUniformLocation(program->name, "exposure"));
}

TEST_F(ProgramTest, ScalarIntUniformsAreNotReflected) {
    Ref<Program> program = linkProgram(positionOnlyVertex, R"(#version 330 core
uniform int mode;
uniform ivec2 pair;
uniform bool flag;
out vec4 color;
void main() { color = vec4(float(mode + pair.x + pair.y) * (flag ? 1.0 : 0.5)); }
)");
    ASSERT_TRUE(program);
    // The shader uses mode, so GL does list it; it is missing from the table because single ints
    // are left out. Callers have to expect a null pointer for such a name.
    EXPECT_EQ(program->findUniform("mode"), nullptr);
    ASSERT_NE(program->findUniform("pair"), nullptr);
    // Vectors are recorded by their base type and component count, so an ivec2 is GL_INT with 2.
    EXPECT_EQ(program->findUniform("pair")->type, GLenum(GL_INT));
    EXPECT_EQ(program->findUniform("pair")->components, 2);
    ASSERT_NE(program->findUniform("flag"), nullptr);
    EXPECT_EQ(program->findUniform("flag")->type, GLenum(GL_BOOL));
}

TEST_F(ProgramTest, WithoutVertexShaderLinkFailsBeforeAnyGLCall) {
    Ref<Program> program(new Program);
    program->fragmentShader = new Shader(ShaderStage::Fragment);
    program->fragmentShader->source = plainFragment;
    GlRecording recording;
    EXPECT_FALSE(program->link());
    // The missing vertex shader is noticed before the fragment shader is compiled or a GL program
    // made, so there is nothing to clean up.
    EXPECT_EQ(GlCallRecorder::total(), 0);
    EXPECT_EQ(program->name, 0u);
}

TEST_F(ProgramTest, CompileAndLinkFailuresReturnFalse) {
    EXPECT_FALSE(linkProgram("#version 330 core\nthis is not glsl\n", plainFragment));
    // A stage without main compiles but cannot link.
    Ref<Program> program(new Program);
    program->vertexShader = new Shader(ShaderStage::Vertex);
    program->vertexShader->source = positionOnlyVertex;
    program->fragmentShader = new Shader(ShaderStage::Fragment);
    program->fragmentShader->source = "#version 330 core\nvec4 helper() { return vec4(1.0); }\n";
    EXPECT_FALSE(program->link());
    // A failed link must leave no GL name and no uniforms behind, so a program that did not link
    // cannot be mistaken for a usable one.
    EXPECT_EQ(program->name, 0u);
    EXPECT_TRUE(program->uniforms.empty());
}

}  // namespace
