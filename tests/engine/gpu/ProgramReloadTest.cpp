// A program rebuilt in place, as a rehearsal rebuilds one whose files changed: the object stays, its
// GL program is replaced, and what vertex arrays, sampler sets and load-time uniforms rely on carries
// over.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/gpu/Program.h"
#include "support/GlPrograms.h"
#include "support/GlTest.h"

// The sanitizer runtime's count of heap bytes in use; absent without it.
extern "C" __attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();

using namespace greyfern;
using selvara::test::linkProgram;

namespace {

class ProgramReloadTest : public selvara::test::GlTest {};

const char* const Vertex = R"(#version 330 core
in vec3 POSITION;
in vec2 TEXCOORD;
out vec2 uv;
void main() { uv = TEXCOORD; gl_Position = vec4(POSITION, 1.0); }
)";

// The linker would be free to give TEXCOORD location 0 here, had the program not kept its own.
const char* const VertexTexCoordFirst = R"(#version 330 core
in vec2 TEXCOORD;
in vec3 POSITION;
out vec2 uv;
void main() { uv = TEXCOORD * 2.0; gl_Position = vec4(POSITION, 1.0); }
)";

std::string fragment(const char* samplers, const char* body) {
    return std::string("#version 330 core\n") + samplers + R"(
uniform vec4 tint;
uniform float weights[3];
in vec2 uv;
out vec4 colour;
void main() { )" + body + " }\n";
}

Ref<Shader> stage(ShaderStage kind, const std::string& source) {
    Ref<Shader> shader(new Shader(kind));
    shader->fileName = kind == ShaderStage::Vertex ? "test.vs" : "test.fs";
    shader->source = source;
    return shader;
}

const std::string FirstFragment = fragment("uniform sampler2D diffuse;\nuniform sampler2D specular;\n",
    "colour = tint * weights[2] + texture(diffuse, uv) + texture(specular, uv);");

TEST_F(ProgramReloadTest, RelinkKeepsAttributeLocationsSamplerUnitsAndUniformValues) {
    Ref<Program> program = linkProgram(Vertex, FirstFragment);
    ASSERT_TRUE(program);
    const GLuint before = program->name;
    const auto attributes = program->attributes;
    const auto samplers = program->samplers;
    glUseProgram(program->name);
    glUniform4f(program->findUniform("tint")->location, 0.25f, 0.5f, 0.75f, 1.0f);
    const GLfloat weights[3] = {1.0f, 2.0f, 3.0f};
    glUniform1fv(program->findUniform("weights")->location, 3, weights);
    glUseProgram(0);

    // The new version lists its samplers the other way round and adds one.
    std::string log;
    ASSERT_TRUE(program->relink(stage(ShaderStage::Vertex, VertexTexCoordFirst),
                                stage(ShaderStage::Fragment, fragment("uniform sampler2D bump;\nuniform sampler2D specular;\n"
                                                                      "uniform sampler2D diffuse;\n",
                                                                      "colour = tint * weights[2] + texture(diffuse, uv) + "
                                                                      "texture(specular, uv) + texture(bump, uv);")),
                                nullptr, log))
        << log;
    EXPECT_NE(program->name, before);
    EXPECT_FALSE(glIsProgram(before));
    for (const auto& [name, info] : attributes) EXPECT_EQ(program->attributes.at(name).location, info.location) << name;
    for (const auto& [name, info] : samplers) EXPECT_EQ(program->findSampler(name)->unit, info.unit) << name;
    const SamplerInfo* bump = program->findSampler("bump");
    ASSERT_NE(bump, nullptr);
    for (const auto& [name, info] : samplers) EXPECT_NE(bump->unit, info.unit) << name;

    GLint unit = -1;
    glGetUniformiv(program->name, glGetUniformLocation(program->name, "bump"), &unit);
    EXPECT_EQ(unit, bump->unit);
    GLfloat tint[4] = {};
    glGetUniformfv(program->name, program->findUniform("tint")->location, tint);
    EXPECT_EQ(tint[2], 0.75f);
    GLfloat last = 0.0f;
    glGetUniformfv(program->name, glGetUniformLocation(program->name, "weights[2]"), &last);
    EXPECT_EQ(last, 3.0f);
}

TEST_F(ProgramReloadTest, AFailedRelinkKeepsTheProgramAndGivesTheDriversWords) {
    Ref<Program> program = linkProgram(Vertex, FirstFragment);
    ASSERT_TRUE(program);
    const GLuint before = program->name;
    const Shader* fragmentBefore = program->fragmentShader.get();
    struct Case {
        const char* name;
        std::string fragmentSource;
    };
    const Case cases[] = {
        {"does not compile", "#version 330 core\nout vec4 colour;\nvoid main() { colour = ; }\n"},
        // Compiles, but has no main for the linker to find.
        {"does not link", "#version 330 core\nout vec4 colour;\nvoid paint() { colour = vec4(1.0); }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        EXPECT_FALSE(program->relink(stage(ShaderStage::Vertex, Vertex), stage(ShaderStage::Fragment, c.fragmentSource),
                                     nullptr, log));
        EXPECT_FALSE(log.empty());
        EXPECT_EQ(program->name, before);
        EXPECT_TRUE(glIsProgram(before));
        EXPECT_EQ(program->fragmentShader.get(), fragmentBefore);
        EXPECT_NE(program->findSampler("specular"), nullptr);
    }
}

// Every replaced or failed GL program and stage is deleted, and the heap does not grow with the count.
TEST_F(ProgramReloadTest, AHundredReloadsFreeEveryGlObjectTheyReplace) {
    Ref<Program> program = linkProgram(Vertex, FirstFragment);
    ASSERT_TRUE(program);
    std::vector<GLuint> programs, shaders;
    auto reload = [&](int i) {
        programs.push_back(program->name);
        shaders.push_back(program->vertexShader->name);
        shaders.push_back(program->fragmentShader->name);
        const std::string constant = std::to_string(1.0 + i * 0.01);
        std::string log;
        // Every tenth save is a broken one, which must leave nothing behind either.
        const std::string body = i % 10 == 9 ? "colour = ;" : "colour = tint * " + constant + " + texture(diffuse, uv);";
        const bool linked = program->relink(stage(ShaderStage::Vertex, Vertex),
                                            stage(ShaderStage::Fragment, fragment("uniform sampler2D diffuse;\n", body.c_str())),
                                            nullptr, log);
        EXPECT_EQ(linked, i % 10 != 9) << log;
        if (!linked) programs.pop_back(), shaders.resize(shaders.size() - 2);
    };
    for (int i = 0; i < 10; ++i) reload(i);
    const bool counted = __sanitizer_get_current_allocated_bytes != nullptr;
    const size_t heapBefore = counted ? __sanitizer_get_current_allocated_bytes() : 0;
    for (int i = 10; i < 110; ++i) reload(i);
    const size_t heapAfter = counted ? __sanitizer_get_current_allocated_bytes() : 0;
    for (GLuint name : programs) EXPECT_FALSE(glIsProgram(name)) << name;
    for (GLuint name : shaders) EXPECT_FALSE(glIsShader(name)) << name;
    EXPECT_TRUE(glIsProgram(program->name));
    // A leaked program, with its stages' text and tables, would cost kilobytes each time.
    EXPECT_LT(heapAfter, heapBefore + 256 * 1024) << heapAfter - heapBefore;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
