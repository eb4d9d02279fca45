#include "engine/gpu/Device.h"

#include "support/GlPrograms.h"
#include "support/GlTest.h"

using namespace greyfern;
using selvara::test::GlCallRecorder;
using selvara::test::GlRecording;
using selvara::test::linkProgram;

namespace {

const char* const matrixVertex = R"(#version 330 core
in vec3 POSITION;
in vec2 TEXCOORD;
uniform mat4 ProjectionMatrix;
uniform mat4 ModelViewMatrix;
out vec2 uv;
void main() { uv = TEXCOORD; gl_Position = ProjectionMatrix * ModelViewMatrix * vec4(POSITION, 1.0); }
)";

const char* const samplerFragment = R"(#version 330 core
uniform sampler2D diffuse;
in vec2 uv;
out vec4 color;
void main() { color = texture(diffuse, uv); }
)";

const char* const plainVertex = R"(#version 330 core
in vec3 POSITION;
void main() { gl_Position = vec4(POSITION, 1.0); }
)";

const char* const plainFragment = R"(#version 330 core
out vec4 color;
void main() { color = vec4(1.0); }
)";

class DeviceTest : public selvara::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        device = new Device;
    }
    void TearDown() override {
        GlTest::TearDown();
        device->bindFramebuffer(nullptr);
        device->resetState();
        device.reset();
    }

    BlendState additive() const {
        BlendState state;
        state.enabled = true;
        state.bufferBlendMask = 1;
        state.srcColor = BlendFactor::One;
        state.dstColor = BlendFactor::One;
        return state;
    }

    Ref<Device> device;
};

TEST_F(DeviceTest, SameBlendStateTwiceIssuesNoCall) {
    device->applyBlendState(additive());
    GlRecording recording;
    device->applyBlendState(additive());
    EXPECT_EQ(GlCallRecorder::total(), 0) << GlCallRecorder::describe();
}

TEST_F(DeviceTest, AlphaFactorsChooseBetweenBlendFuncAndSeparate) {
    {
        GlRecording recording;
        device->applyBlendState(additive());
        ASSERT_EQ(GlCallRecorder::count("glBlendFunc"), 1) << GlCallRecorder::describe();
        EXPECT_EQ(GlCallRecorder::count("glBlendFuncSeparate"), 0);
        EXPECT_EQ(GlCallRecorder::count("glEnable"), 1);
        EXPECT_EQ(GlCallRecorder::count("glEnablei"), 1);
        for (const auto& call : GlCallRecorder::calls())
            if (call.function == "glBlendFunc") EXPECT_EQ(call.arguments, (std::vector<double>{GL_ONE, GL_ONE}));
    }
    BlendState separate = additive();
    separate.srcAlpha = BlendFactor::One;
    GlRecording recording;
    device->applyBlendState(separate);
    ASSERT_EQ(GlCallRecorder::total(), 1) << GlCallRecorder::describe();
    EXPECT_EQ(GlCallRecorder::calls()[0].function, "glBlendFuncSeparate");
    EXPECT_EQ(GlCallRecorder::calls()[0].arguments, (std::vector<double>{GL_ONE, GL_ONE, GL_ONE, GL_ZERO}));
}

TEST_F(DeviceTest, DisabledBlendingLeavesFactorsAlone) {
    device->applyBlendState(additive());
    BlendState off = additive();
    off.enabled = false;
    off.srcColor = BlendFactor::SrcAlpha;
    GlRecording recording;
    device->applyBlendState(off);
    EXPECT_EQ(GlCallRecorder::count("glDisable"), 1);
    EXPECT_EQ(GlCallRecorder::total(), 1) << GlCallRecorder::describe();
    EXPECT_EQ(device->blendState().srcColor, BlendFactor::One);
}

TEST_F(DeviceTest, PointSizeAndLineWidthTolerateSmallChanges) {
    struct Case {
        float lineWidth;
        int calls;
        float remembered;
    };
    // Each case follows the one before it.
    const Case cases[] = {{1.05f, 0, 1.0f}, {1.2f, 1, 1.2f}, {1.25f, 0, 1.2f}, {1.0f, 1, 1.0f}};
    for (const Case& c : cases) {
        RasterizerState state;
        state.lineWidth = c.lineWidth;
        state.pointSize = c.lineWidth;
        GlRecording recording;
        device->applyRasterizerState(state);
        EXPECT_EQ(GlCallRecorder::count("glLineWidth"), c.calls) << c.lineWidth;
        EXPECT_EQ(GlCallRecorder::count("glPointSize"), c.calls) << c.lineWidth;
        EXPECT_EQ(GlCallRecorder::total(), 2 * c.calls) << GlCallRecorder::describe();
        EXPECT_FLOAT_EQ(device->rasterizerState().lineWidth, c.remembered);
    }
}

TEST_F(DeviceTest, StencilChangesIssueExactlyTheCallsThatDiffer) {
    DepthStencilState state;
    state.stencilTest = true;
    state.stencilFunction = CompareFunction::Equal;
    state.stencilReference = 1;
    device->applyDepthStencilState(state);

    struct Case {
        const char* what;
        void (*change)(DepthStencilState&);
        std::vector<const char*> calls;
    };
    const Case cases[] = {
        {"mask", [](DepthStencilState& s) { s.stencilMask = 0x0F; }, {"glStencilMask", "glStencilFunc"}},
        {"reference", [](DepthStencilState& s) { s.stencilReference = 2; }, {"glStencilFunc"}},
        {"operation", [](DepthStencilState& s) { s.depthPass = StencilOperation::Replace; }, {"glStencilOp"}},
        {"nothing", [](DepthStencilState&) {}, {}},
        {"test off", [](DepthStencilState& s) { s.stencilTest = false; }, {"glDisable"}},
    };
    for (const Case& c : cases) {
        c.change(state);
        GlRecording recording;
        device->applyDepthStencilState(state);
        std::vector<std::string> issued;
        for (const auto& call : GlCallRecorder::calls()) issued.push_back(call.function);
        EXPECT_EQ(issued, std::vector<std::string>(c.calls.begin(), c.calls.end())) << c.what;
    }
}

TEST_F(DeviceTest, DepthFunctionIsKeptWhileDepthTestIsOff) {
    DepthStencilState state;
    state.depthTest = true;
    state.depthFunction = CompareFunction::LessEqual;
    device->applyDepthStencilState(state);
    state.depthTest = false;
    state.depthFunction = CompareFunction::Greater;
    device->applyDepthStencilState(state);
    EXPECT_EQ(device->depthStencilState().depthFunction, CompareFunction::LessEqual);
    state.depthTest = true;
    state.depthFunction = CompareFunction::LessEqual;
    GlRecording recording;
    device->applyDepthStencilState(state);
    EXPECT_EQ(GlCallRecorder::count("glEnable"), 1);
    EXPECT_EQ(GlCallRecorder::count("glDepthFunc"), 0);
}

TEST_F(DeviceTest, ProgramBindingSwitchedOffKeepsTheOldProgram) {
    Ref<Program> first = linkProgram(plainVertex, plainFragment);
    Ref<Program> second = linkProgram(plainVertex, plainFragment);
    ASSERT_TRUE(first && second);
    device->bindProgram(first);
    device->setProgramBindingEnabled(false);
    GlRecording recording;
    device->bindProgram(second);
    EXPECT_EQ(GlCallRecorder::total(), 0);
    EXPECT_EQ(device->program(), first);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), first->name);
}

TEST_F(DeviceTest, StandardMatricesGoOnlyToProgramsThatDeclareThem) {
    Ref<Program> withMatrices = linkProgram(matrixVertex, samplerFragment);
    Ref<Program> without = linkProgram(plainVertex, plainFragment);
    ASSERT_TRUE(withMatrices && without);
    Matrix4 projection = Matrix4::identity();
    projection(0, 3) = 5.0f;

    device->bindProgram(without);
    {
        GlRecording recording;
        device->setMatrix(StandardMatrix::Projection, projection);
        device->setMatrix(StandardMatrix::Normal, Matrix3::identity());
        EXPECT_EQ(GlCallRecorder::total(), 0) << GlCallRecorder::describe();
    }
    {
        // Binding uploads the stored projection, which the program declares.
        GlRecording recording;
        device->bindProgram(withMatrices);
        EXPECT_EQ(GlCallRecorder::count("glUniformMatrix4fv"), 1) << GlCallRecorder::describe();
    }
    GLfloat uploaded[16];
    glGetUniformfv(withMatrices->name, glGetUniformLocation(withMatrices->name, "ProjectionMatrix"), uploaded);
    // Sent row by row with the transpose flag: GL holds column-major, so the translation is element 12.
    EXPECT_FLOAT_EQ(uploaded[12], 5.0f);
    GlRecording recording;
    device->setMatrix(StandardMatrix::ModelView, projection);
    device->setMatrix(StandardMatrix::View, projection);
    EXPECT_EQ(GlCallRecorder::count("glUniformMatrix4fv"), 1);
    ASSERT_EQ(GlCallRecorder::total(), 1);
    EXPECT_EQ(GlCallRecorder::calls()[0].arguments[2], double(GL_TRUE));
}

TEST_F(DeviceTest, ResetReleasesEverythingButTheFramebuffer) {
    Ref<Program> program = linkProgram(matrixVertex, samplerFragment);
    ASSERT_TRUE(program);
    Ref<Texture2D> color(new Texture2D);
    color->create(8, 8, TextureFormat::RGBA8);
    Ref<Framebuffer> target(new Framebuffer);
    target->attach(0, color);
    target->width = target->height = 8;
    ASSERT_TRUE(target->build());
    Ref<VertexBuffer> vertices(new VertexBuffer);
    vertices->stride = 20;
    vertices->addAttribute(AttributeSemantic::Position, 0, 3);
    vertices->addAttribute(AttributeSemantic::TexCoord, 12, 2);
    vertices->create();
    vertices->bind();
    vertices->setData(60, nullptr, BufferUsage::StaticDraw);
    Ref<IndexBuffer> indices(new IndexBuffer);
    indices->indexSize = 4;
    indices->create();
    Ref<SamplerSet> samplers(new SamplerSet);
    samplers->add(color, 0);

    device->bindFramebuffer(target);
    device->bindProgram(program);
    device->bindVertexBuffer(vertices);
    device->bindIndexBuffer(indices);
    EXPECT_EQ(device->indexType(), GLenum(GL_UNSIGNED_INT));
    device->bindSamplerSet(samplers);
    device->setProgramBindingEnabled(false);
    device->setTextureBindingEnabled(false);

    device->resetState();
    EXPECT_FALSE(device->program());
    EXPECT_FALSE(device->vertexBuffer());
    EXPECT_FALSE(device->indexBuffer());
    EXPECT_FALSE(device->vertexArray());
    EXPECT_FALSE(device->samplerSet());
    EXPECT_TRUE(device->programBindingEnabled());
    EXPECT_TRUE(device->textureBindingEnabled());
    EXPECT_EQ(device->framebuffer(), target);
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), device->defaultVertexArray()->name);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), target->name);
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, 0);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_TRUE(device->matrix4(StandardMatrix::Projection) == Matrix4::identity());
}

TEST_F(DeviceTest, FramebufferBindingSetsViewportAndDefaultWithoutOneChangesNothing) {
    Ref<Texture2D> color(new Texture2D);
    color->create(16, 8, TextureFormat::RGBA8);
    Ref<Framebuffer> target(new Framebuffer);
    target->attach(0, color);
    target->width = 16;
    target->height = 8;
    ASSERT_TRUE(target->build());
    {
        GlRecording recording;
        device->bindDefaultFramebuffer(64, 64);
        EXPECT_EQ(GlCallRecorder::total(), 0);
    }
    device->bindFramebuffer(target);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 8);
    device->bindDefaultFramebuffer(64, 32);
    EXPECT_FALSE(device->framebuffer());
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[3], 32);
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(DeviceTest, VertexBufferFeedsOnlyTheSemanticsTheProgramDeclares) {
    Ref<Program> program = linkProgram(plainVertex, plainFragment);
    ASSERT_TRUE(program);
    Ref<VertexBuffer> vertices(new VertexBuffer);
    vertices->stride = 48;
    vertices->addAttribute(AttributeSemantic::Position, 0, 3);
    vertices->addAttribute(AttributeSemantic::Normal, 12, 3);
    vertices->addAttribute(AttributeSemantic::Tangent, 24, 4);
    vertices->addAttribute(AttributeSemantic::TexCoord, 40, 2);
    vertices->create();
    device->bindProgram(program);
    GlRecording recording;
    device->bindVertexBuffer(vertices);
    ASSERT_EQ(GlCallRecorder::count("glVertexAttribPointer"), 1) << GlCallRecorder::describe();
    EXPECT_EQ(GlCallRecorder::count("glEnableVertexAttribArray"), 1);
    for (const auto& call : GlCallRecorder::calls())
        if (call.function == "glVertexAttribPointer") {
            EXPECT_EQ(call.arguments[1], 3);
            EXPECT_EQ(call.arguments[2], double(GL_FLOAT));
            EXPECT_EQ(call.arguments[4], 48);
        }
}

TEST_F(DeviceTest, SamplerSetsUnbindThePreviousSetAndNamedTexturesFindTheirUnit) {
    Ref<Program> program = linkProgram(matrixVertex, samplerFragment);
    ASSERT_TRUE(program);
    Ref<Texture2D> first(new Texture2D), second(new Texture2D);
    first->create(4, 4, TextureFormat::RGBA8);
    second->create(4, 4, TextureFormat::RGBA8);
    Ref<SamplerSet> a(new SamplerSet), b(new SamplerSet);
    a->add(first, 3);
    b->add(second, 1);
    device->bindSamplerSet(a);
    {
        GlRecording recording;
        device->bindSamplerSet(b);
        std::vector<std::vector<double>> binds;
        for (const auto& call : GlCallRecorder::calls())
            if (call.function == "glBindTexture") binds.push_back(call.arguments);
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_EQ(binds[0][1], 0);
        EXPECT_EQ(binds[1][1], second->name);
    }
    device->bindProgram(program);
    device->setTextureBindingEnabled(false);
    {
        GlRecording recording;
        device->bindTexture("diffuse", first);
        device->bindSamplerSet(a);
        EXPECT_EQ(GlCallRecorder::total(), 0);
    }
    device->setTextureBindingEnabled(true);
    GlRecording recording;
    device->bindTexture("diffuse", first);
    ASSERT_EQ(GlCallRecorder::total(), 2);
    EXPECT_EQ(GlCallRecorder::calls()[0].arguments[0], double(GL_TEXTURE0 + program->findSampler("diffuse")->unit));
}

}  // namespace
