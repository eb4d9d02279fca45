/*
 * Drives a Device against a live GL context and checks both the GL calls it issues and the state
 * that the device or the driver reports afterwards. A typical test brings the device to a known
 * state, opens a GlRecording, performs one step and compares the recorded calls through
 * GlCallRecorder. The counts are exact, so setup has to stay outside the recorded scope. The
 * fixture supplies a fresh Device, and the shader texts decide which attributes, matrices and
 * samplers a linked program declares, which in turn decides what the device has to send.
 */
#include "engine/gpu/Device.h"

#include <functional>
#include <vector>

#include "support/GlPrograms.h"
#include "support/GlTest.h"

using namespace greyfern;
using selvara::test::GlCallRecorder;
using selvara::test::GlRecording;
using selvara::test::linkProgram;

namespace {

// Paired with samplerFragment, both inputs and both matrices reach the output, so the linker keeps
// them active and the tests can look them up. It declares neither a view nor a normal matrix,
// which the matrix test relies on.
const char* const matrixVertex = R"(#version 330 core
in vec3 POSITION;
in vec2 TEXCOORD;
uniform mat4 ProjectionMatrix;
uniform mat4 ModelViewMatrix;
out vec2 uv;
void main() { uv = TEXCOORD; gl_Position = ProjectionMatrix * ModelViewMatrix * vec4(POSITION, 1.0); }
)";

// Reading the texture at uv is what keeps TEXCOORD alive in the linked program. A texture bound by
// the name "diffuse" finds its unit through this sampler.
const char* const samplerFragment = R"(#version 330 core
uniform sampler2D diffuse;
in vec2 uv;
out vec4 color;
void main() { color = texture(diffuse, uv); }
)";

// Needs a position and nothing else. Tests use it to show that matrices and surplus vertex
// attributes are held back from a program that has no place for them.
const char* const plainVertex = R"(#version 330 core
in vec3 POSITION;
void main() { gl_Position = vec4(POSITION, 1.0); }
)";

const char* const plainFragment = R"(#version 330 core
out vec4 color;
void main() { color = vec4(1.0); }
)";

// Each test runs on a Device of its own, so a state record remembered in one test cannot hide a
// call that the next one expects.
class DeviceTest : public selvara::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        device = new Device;
    }
    void TearDown() override {
        GlTest::TearDown();
        // resetState keeps the bound framebuffer, so the framebuffer has to be let go separately,
        // before the device itself is dropped.
        device->bindFramebuffer(nullptr);
        device->resetState();
        device.reset();
    }

    // Adds source to destination unscaled, on draw buffer 0 only: mask 1 sets just bit 0. The
    // alpha factors stay at their defaults, which is what lets the device use the plain
    // glBlendFunc.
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
    // additive() builds a new record for this call, so silence here means that the device compares
    // by value and not by object.
    device->applyBlendState(additive());
    EXPECT_EQ(GlCallRecorder::total(), 0) << GlCallRecorder::describe();
}

// With the alpha factors left at their defaults, one glBlendFunc covers colour and alpha. Setting
// srcAlpha alone is enough to move to glBlendFuncSeparate.
TEST_F(DeviceTest, AlphaFactorsChooseBetweenBlendFuncAndSeparate) {
    {
        GlRecording recording;
        device->applyBlendState(additive());
        ASSERT_EQ(GlCallRecorder::count("glBlendFunc"), 1) << GlCallRecorder::describe();
        EXPECT_EQ(GlCallRecorder::count("glBlendFuncSeparate"), 0);
        // The general blend switch goes out through glEnable, and the one buffer named in the mask
        // through glEnablei.
        EXPECT_EQ(GlCallRecorder::count("glEnable"), 1);
        EXPECT_EQ(GlCallRecorder::count("glEnablei"), 1);
        for (const auto& call : GlCallRecorder::calls())
            if (call.function == "glBlendFunc") EXPECT_EQ(call.arguments, (std::vector<double>{GL_ONE, GL_ONE}));
    }
    BlendState separate = additive();
    separate.srcAlpha = BlendFactor::One;
    GlRecording recording;
    device->applyBlendState(separate);
    // Only the factors differ from the state applied above, so neither the enables nor the
    // equation may be sent again.
    ASSERT_EQ(GlCallRecorder::total(), 1) << GlCallRecorder::describe();
    EXPECT_EQ(GlCallRecorder::calls()[0].function, "glBlendFuncSeparate");
    // The order is source colour, destination colour, source alpha, destination alpha. The
    // destination alpha was never set and goes out as GL_ZERO.
    EXPECT_EQ(GlCallRecorder::calls()[0].arguments, (std::vector<double>{GL_ONE, GL_ONE, GL_ONE, GL_ZERO}));
}

// Factors have no effect while blending is off, so the device sends the disable alone and puts off
// the changed factor.
TEST_F(DeviceTest, DisabledBlendingLeavesFactorsAlone) {
    device->applyBlendState(additive());
    BlendState off = additive();
    off.enabled = false;
    off.srcColor = BlendFactor::SrcAlpha;
    GlRecording recording;
    device->applyBlendState(off);
    EXPECT_EQ(GlCallRecorder::count("glDisable"), 1);
    EXPECT_EQ(GlCallRecorder::total(), 1) << GlCallRecorder::describe();
    // The record has to mirror what the driver still holds. If it took over SrcAlpha without
    // sending it, a later enabled state with SrcAlpha would look already set and its call would be
    // skipped.
    EXPECT_EQ(device->blendState().srcColor, BlendFactor::One);
}

// A new width is compared with the last one sent, not the last one asked for. From 1.0, 1.05 is
// off by 0.05 and is dropped, while 1.2 is off by 0.2 and is sent. 1.25 is then measured against
// 1.2 and dropped, and 1.0 is sent again.
TEST_F(DeviceTest, PointSizeAndLineWidthTolerateSmallChanges) {
    struct Case {
        float lineWidth;
        int calls;
        // The line width the device reports after the step, which stays at the last value sent
        // when a request is dropped.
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
        // One call for the line width and one for the point size, or none at all. The other fields
        // keep their defaults and must add nothing.
        EXPECT_EQ(GlCallRecorder::total(), 2 * c.calls) << GlCallRecorder::describe();
        EXPECT_FLOAT_EQ(device->rasterizerState().lineWidth, c.remembered);
    }
}

TEST_F(DeviceTest, StencilChangesIssueExactlyTheCallsThatDiffer) {
    // The starting point for the cases below. It is applied before any recording, so turning the
    // stencil test on is not counted.
    DepthStencilState state;
    state.stencilTest = true;
    state.stencilFunction = CompareFunction::Equal;
    state.stencilReference = 1;
    device->applyDepthStencilState(state);

    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; the record to
        // change comes in as the argument.
        void (*change)(DepthStencilState&);
        std::vector<const char*> calls;
    };
    // The changes pile up in one record, so a row differs from the row before it in a single field
    // and the order of rows matters. The mask is also an argument of glStencilFunc, so changing it
    // takes two calls. Turning the test off comes last and sends only the disable.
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
        // Collected in the order of issue, so the comparison checks the sequence as well as the
        // number of calls.
        std::vector<std::string> issued;
        for (const auto& call : GlCallRecorder::calls()) issued.push_back(call.function);
        // The expected names are turned into strings first, since comparing const char pointers
        // would compare addresses and not text.
        EXPECT_EQ(issued, std::vector<std::string>(c.calls.begin(), c.calls.end())) << c.what;
    }
}

// The depth function follows the same rule as the blend factors: while the test is off, a new
// function is neither sent nor remembered.
TEST_F(DeviceTest, DepthFunctionIsKeptWhileDepthTestIsOff) {
    DepthStencilState state;
    state.depthTest = true;
    state.depthFunction = CompareFunction::LessEqual;
    device->applyDepthStencilState(state);
    state.depthTest = false;
    state.depthFunction = CompareFunction::Greater;
    device->applyDepthStencilState(state);
    // Greater was asked for with the test off, so LessEqual is still what the driver has and what
    // the record must say.
    EXPECT_EQ(device->depthStencilState().depthFunction, CompareFunction::LessEqual);
    state.depthTest = true;
    state.depthFunction = CompareFunction::LessEqual;
    GlRecording recording;
    device->applyDepthStencilState(state);
    // Going back to LessEqual needs only the enable. Had Greater been remembered, an extra
    // glDepthFunc would show up here.
    EXPECT_EQ(GlCallRecorder::count("glEnable"), 1);
    EXPECT_EQ(GlCallRecorder::count("glDepthFunc"), 0);
}

// With the switch off, a bind is ignored altogether: no call is sent, and the device goes on
// reporting the program that is really in use.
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
    // Asks the driver as well, so the device's record and the actual GL state are both shown to be
    // the first program.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), first->name);
}

TEST_F(DeviceTest, StandardMatricesGoOnlyToProgramsThatDeclareThem) {
    Ref<Program> withMatrices = linkProgram(matrixVertex, samplerFragment);
    Ref<Program> without = linkProgram(plainVertex, plainFragment);
    ASSERT_TRUE(withMatrices && without);
    Matrix4 projection = Matrix4::identity();
    // A translation along x, in row 0 and column 3. Being off the diagonal, it shows whether the
    // matrix arrives the right way round.
    projection(0, 3) = 5.0f;

    // The bound program declares no matrix, so the two settings below are only stored. The
    // projection has to survive until a program that wants it is bound.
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
        // The program declares ModelViewMatrix too, but a bind sends no value for that one, hence
        // one upload and not two.
        EXPECT_EQ(GlCallRecorder::count("glUniformMatrix4fv"), 1) << GlCallRecorder::describe();
    }
    GLfloat uploaded[16];
    glGetUniformfv(withMatrices->name, glGetUniformLocation(withMatrices->name, "ProjectionMatrix"), uploaded);
    // Sent row by row with the transpose flag: GL holds column-major, so the translation is element 12.
    EXPECT_FLOAT_EQ(uploaded[12], 5.0f);
    GlRecording recording;
    device->setMatrix(StandardMatrix::ModelView, projection);
    device->setMatrix(StandardMatrix::View, projection);
    // ModelView goes out at once because the bound program declares it. The shader has no uniform
    // for View, so that matrix adds no call.
    EXPECT_EQ(GlCallRecorder::count("glUniformMatrix4fv"), 1);
    ASSERT_EQ(GlCallRecorder::total(), 1);
    // Argument 2 of glUniformMatrix4fv is the transpose flag, after the location and the count.
    EXPECT_EQ(GlCallRecorder::calls()[0].arguments[2], double(GL_TRUE));
}

// Fills the device's bindings, switches program and texture binding off, and then checks that one
// reset clears all of this except the framebuffer.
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
    // Three position floats take 12 bytes and two texture coordinate floats take 8, so a vertex is
    // 20 bytes. The 60 bytes set below hold three of them.
    vertices->stride = 20;
    vertices->addAttribute(AttributeSemantic::Position, 0, 3);
    vertices->addAttribute(AttributeSemantic::TexCoord, 12, 2);
    vertices->create();
    vertices->bind();
    vertices->setData(60, nullptr, BufferUsage::StaticDraw);
    Ref<IndexBuffer> indices(new IndexBuffer);
    // The index size is in bytes. Four makes the device report GL_UNSIGNED_INT as the index type
    // once the buffer is bound.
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
    // With both switches off, ordinary binds are ignored. The reset still has to release the
    // program and the textures in the driver, and to turn the switches on again.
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
    // The device falls back to a vertex array of its own and not to zero, because a core profile
    // cannot draw without one bound. vertexArray() is null in that state.
    EXPECT_EQ(GLuint(bound), device->defaultVertexArray()->name);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), target->name);
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, 0);
    // A texture binding query answers for the active unit, so unit 0, where the sampler set put
    // its texture, is selected first.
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
    // Width and height differ, so a viewport with the two swapped would be noticed.
    target->width = 16;
    target->height = 8;
    ASSERT_TRUE(target->build());
    {
        GlRecording recording;
        // With no framebuffer bound there is nothing to leave, so the call sends nothing, not even
        // a viewport for the 64 by 64 it is given.
        device->bindDefaultFramebuffer(64, 64);
        EXPECT_EQ(GlCallRecorder::total(), 0);
    }
    device->bindFramebuffer(target);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 8);
    // Leaving a bound target does take effect: the default framebuffer comes back and the viewport
    // takes the size passed in.
    device->bindDefaultFramebuffer(64, 32);
    EXPECT_FALSE(device->framebuffer());
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[3], 32);
    // Starts at -1 so that the expected 0 can only come from the query.
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(DeviceTest, VertexBufferFeedsOnlyTheSemanticsTheProgramDeclares) {
    Ref<Program> program = linkProgram(plainVertex, plainFragment);
    ASSERT_TRUE(program);
    Ref<VertexBuffer> vertices(new VertexBuffer);
    // Position takes bytes 0 to 11, normal 12 to 23, tangent 24 to 39 and texture coordinates 40
    // to 47, which makes 48.
    vertices->stride = 48;
    vertices->addAttribute(AttributeSemantic::Position, 0, 3);
    vertices->addAttribute(AttributeSemantic::Normal, 12, 3);
    vertices->addAttribute(AttributeSemantic::Tangent, 24, 4);
    vertices->addAttribute(AttributeSemantic::TexCoord, 40, 2);
    vertices->create();
    // The program comes first, because binding the vertex buffer looks at its inputs to choose
    // which attributes to feed.
    device->bindProgram(program);
    GlRecording recording;
    device->bindVertexBuffer(vertices);
    ASSERT_EQ(GlCallRecorder::count("glVertexAttribPointer"), 1) << GlCallRecorder::describe();
    EXPECT_EQ(GlCallRecorder::count("glEnableVertexAttribArray"), 1);
    for (const auto& call : GlCallRecorder::calls())
        if (call.function == "glVertexAttribPointer") {
            // Arguments 1, 2 and 4 of glVertexAttribPointer are the component count, the type and
            // the stride. The stride is that of the whole vertex, even though three of its four
            // attributes are skipped.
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
    // The two sets use different units, 3 and 1. Binding the second alone would therefore leave
    // the first texture sitting on unit 3.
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
        // Argument 1 of glBindTexture is the texture name: first 0 to clear the old set's unit,
        // then the new set's texture.
        EXPECT_EQ(binds[0][1], 0);
        EXPECT_EQ(binds[1][1], second->name);
    }
    device->bindProgram(program);
    // The switch covers both ways of binding textures, by sampler name and by set.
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
    // One call selects the unit and one binds the texture. The unit is the one the program
    // assigned to its "diffuse" sampler.
    ASSERT_EQ(GlCallRecorder::total(), 2);
    EXPECT_EQ(GlCallRecorder::calls()[0].arguments[0], double(GL_TEXTURE0 + program->findSampler("diffuse")->unit));
}

// Binding what is bound issues nothing; every other bind is one call. With caching off every bind is
// sent. Each step follows the one before it.
TEST_F(DeviceTest, BindingTheBoundProgramOrVertexArrayIssuesNoCallUnlessCachingIsOff) {
    Ref<Program> first = linkProgram(plainVertex, plainFragment);
    Ref<Program> second = linkProgram(plainVertex, plainFragment);
    ASSERT_TRUE(first && second);
    Ref<VertexBuffer> vertices(new VertexBuffer);
    vertices->stride = 12;
    vertices->addAttribute(AttributeSemantic::Position, 0, 3);
    vertices->create();
    // Two arrays built from the same program and buffer. Their contents match, so the device has
    // to tell them apart as objects.
    Ref<VertexArrayObject> arrayA = createVertexArray(first, vertices, nullptr);
    Ref<VertexArrayObject> arrayB = createVertexArray(first, vertices, nullptr);

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* function;
        // How often the named function is expected with caching on; the next field is the same
        // count with caching off.
        int cached;
        int uncached;
    };
    const Step steps[] = {
        {"first program", [&] { device->bindProgram(first); }, "glUseProgram", 1, 1},
        {"first program again", [&] { device->bindProgram(first); }, "glUseProgram", 0, 1},
        {"second program", [&] { device->bindProgram(second); }, "glUseProgram", 1, 1},
        {"no program", [&] { device->unbindProgram(); }, "glUseProgram", 1, 1},
        {"no program again", [&] { device->unbindProgram(); }, "glUseProgram", 0, 1},
        {"vertex array A", [&] { device->bindVertexArray(arrayA); }, "glBindVertexArray", 1, 1},
        {"vertex array A again", [&] { device->bindVertexArray(arrayA); }, "glBindVertexArray", 0, 1},
        // One array goes straight to the next, with no unbind between.
        {"vertex array B", [&] { device->bindVertexArray(arrayB); }, "glBindVertexArray", 1, 1},
        {"the device's own array", [&] { device->bindVertexArray(nullptr); }, "glBindVertexArray", 1, 1},
        {"the device's own array again", [&] { device->bindVertexArray(nullptr); }, "glBindVertexArray", 0, 1},
    };
    for (bool caching : {true, false}) {
        // Both rounds have to start with no program and with the device's own array bound, or the
        // first steps would not match their counts.
        device->resetState();
        device->setCachingEnabled(caching);
        for (const Step& step : steps) {
            GlRecording recording;
            step.act();
            // Counts just the step's own function, since a bind may also send other calls, such as
            // attribute setup or matrices.
            EXPECT_EQ(GlCallRecorder::count(step.function), caching ? step.cached : step.uncached)
                << step.what << (caching ? "" : " (caching off)") << "\n" << GlCallRecorder::describe();
        }
        // The steps end with no program and the device's own array, so the driver must be in that
        // state whether repeated binds were skipped or sent.
        GLint bound = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), device->defaultVertexArray()->name);
        glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
        EXPECT_EQ(bound, 0);
    }
    device->setCachingEnabled(true);
}

// Building programs and vertex arrays while the device has its own bound must not change what the
// driver holds behind the device's back, or a cached bind would skip a call that is needed.
TEST_F(DeviceTest, LinkingAndBuildingVertexArraysKeepTheDevicesBindings) {
    Ref<Program> program = linkProgram(plainVertex, plainFragment);
    ASSERT_TRUE(program);
    device->bindProgram(program);
    Ref<Program> later = linkProgram(matrixVertex, samplerFragment);
    ASSERT_TRUE(later);
    Ref<VertexBuffer> vertices(new VertexBuffer);
    vertices->stride = 12;
    vertices->addAttribute(AttributeSemantic::Position, 0, 3);
    vertices->create();
    // In GL 3.3 an array must be bound to record its attributes, so building one has to put the
    // device's array back afterwards.
    Ref<VertexArrayObject> array = createVertexArray(program, vertices, nullptr);
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(GLuint(bound), program->name);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), device->defaultVertexArray()->name);
}

// A bind of the bound program sends nothing but the bind-time matrices stored since, so the program
// holds what a fresh bind would have given it.
TEST_F(DeviceTest, BindingTheBoundProgramAgainStillSendsMatricesStoredSince) {
    Ref<Program> program = linkProgram(matrixVertex, samplerFragment);
    ASSERT_TRUE(program);
    device->bindProgram(program);
    Matrix4 projection = Matrix4::identity();
    projection(0, 3) = 7.0f;
    // storeMatrix keeps the value without sending it. The next bind has to notice that the
    // projection has changed since the last upload.
    device->storeMatrix(StandardMatrix::Projection, projection);
    device->storeMatrix(StandardMatrix::ModelView, projection);
    {
        GlRecording recording;
        device->bindProgram(program);
        EXPECT_EQ(GlCallRecorder::count("glUseProgram"), 0);
        // ModelView was stored too, but it is not sent at bind time, so only the projection goes
        // out.
        EXPECT_EQ(GlCallRecorder::count("glUniformMatrix4fv"), 1) << GlCallRecorder::describe();
        EXPECT_EQ(GlCallRecorder::total(), 1);
    }
    GLfloat uploaded[16];
    glGetUniformfv(program->name, glGetUniformLocation(program->name, "ProjectionMatrix"), uploaded);
    EXPECT_FLOAT_EQ(uploaded[12], 7.0f);
    GlRecording recording;
    // Nothing was stored after the last bind, so this one has nothing left to send.
    device->bindProgram(program);
    EXPECT_EQ(GlCallRecorder::total(), 0) << GlCallRecorder::describe();
}

// With caching off every apply sends its whole record, even one the device already holds.
TEST_F(DeviceTest, WithCachingOffTheSameRecordsAreSentInFull) {
    device->applyBlendState(additive());
    device->setCachingEnabled(false);
    {
        GlRecording recording;
        device->applyBlendState(additive());
        EXPECT_EQ(GlCallRecorder::count("glEnablei"), 1);
        // The mask covers four draw buffers: bit 0 is on and gets the glEnablei, and the other
        // three are switched off explicitly.
        EXPECT_EQ(GlCallRecorder::count("glDisablei"), 3);
        EXPECT_EQ(GlCallRecorder::count("glEnable"), 1);
        EXPECT_EQ(GlCallRecorder::count("glBlendFunc"), 1);
        EXPECT_EQ(GlCallRecorder::count("glBlendEquation"), 1);
        EXPECT_EQ(GlCallRecorder::count("glColorMask"), 1);
    }
    {
        GlRecording recording;
        device->applyDepthStencilState(DepthStencilState());
        device->applyRasterizerState(RasterizerState());
        // Depth test, depth write, depth clamp and stencil test; culling, winding, cull face,
        // scissor, point size and line width. The colour clamps only go out on a change.
        EXPECT_EQ(GlCallRecorder::total(), 10) << GlCallRecorder::describe();
        EXPECT_EQ(GlCallRecorder::count("glClampColor"), 0);
    }
    device->setCachingEnabled(true);
    GlRecording recording;
    // Applies made without caching still update the record, so once caching is back the device
    // knows this state and stays silent.
    device->applyBlendState(additive());
    EXPECT_EQ(GlCallRecorder::total(), 0);
}

TEST_F(DeviceTest, VertexBufferSwitchesOffTheProgramsInputsItDoesNotFeed) {
    Ref<Program> program = linkProgram(matrixVertex, samplerFragment);
    ASSERT_TRUE(program);
    Ref<VertexBuffer> full(new VertexBuffer), positions(new VertexBuffer);
    full->stride = 20;
    full->addAttribute(AttributeSemantic::Position, 0, 3);
    full->addAttribute(AttributeSemantic::TexCoord, 12, 2);
    full->create();
    positions->stride = 12;
    positions->addAttribute(AttributeSemantic::Position, 0, 3);
    positions->create();
    device->bindProgram(program);
    device->bindVertexBuffer(full);
    // The linker chooses the location, so it is read from the program.
    const GLint texCoord = program->attribute(AttributeSemantic::TexCoord).location;
    GLint enabled = 0;
    glGetVertexAttribiv(GLuint(texCoord), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    device->bindProgram(program);
    // This buffer has no texture coordinates. If the input stayed enabled, it would go on reading
    // through the pointer set for the previous buffer.
    device->bindVertexBuffer(positions);
    glGetVertexAttribiv(GLuint(texCoord), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
}

// The clear reaches every draw buffer of the bound framebuffer and its depth; the read-back gives the
// first colour buffer's pixels tightly packed, bottom row first.
TEST_F(DeviceTest, ClearAndReadBackActOnTheBoundFramebuffer) {
    Ref<Texture2D> colour0(new Texture2D), colour1(new Texture2D), depth(new Texture2D);
    colour0->create(3, 2, TextureFormat::RGBA8);
    colour1->create(3, 2, TextureFormat::RGBA8);
    depth->create(3, 2, TextureFormat::Depth24Stencil8);
    Ref<Framebuffer> target(new Framebuffer);
    target->attach(0, colour0);
    target->attach(1, colour1);
    target->attach(Framebuffer::DepthStencilSlot, depth);
    target->width = 3;
    target->height = 2;
    ASSERT_TRUE(target->build());
    device->bindFramebuffer(target);
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    {
        GlRecording recording;
        // Clears depth to 0.25 and stencil to 3. Each of the two colour buffers takes a call of
        // its own, while depth and stencil share one.
        device->clear(colour, 0.25f, 3);
        EXPECT_EQ(GlCallRecorder::count("glClearBufferfv"), 2);
        EXPECT_EQ(GlCallRecorder::count("glClearBufferfi"), 1);
        EXPECT_EQ(GlCallRecorder::total(), 3) << GlCallRecorder::describe();
    }
    // The frame is 3 * 2 * 4 = 24 bytes. The four extra bytes hold a marker that a read past the
    // end would overwrite.
    std::vector<uint8_t> pixels(3 * 2 * 4 + 4, 0xEE);
    device->readPixels(3, 2, pixels);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(pixels[i * 4 + 0], 255) << i;
        // Half of 255 is 127.5, which is stored as 128.
        EXPECT_EQ(pixels[i * 4 + 1], 128) << i;
        EXPECT_EQ(pixels[i * 4 + 2], 0) << i;
    }
    EXPECT_EQ(pixels[24], 0xEE);  // nothing past the frame
    // The second draw buffer was cleared too.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->name);
    // Reads come from one colour buffer at a time, so the second attachment has to be selected
    // before its texel is read.
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    uint8_t second[4] = {};
    glReadPixels(2, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, second);
    EXPECT_EQ(second[0], 255);
    float depthValue = 0.0f;
    glReadPixels(0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depthValue);
    // A 24-bit depth buffer cannot hold 0.25 exactly, so the comparison allows a small error.
    EXPECT_NEAR(depthValue, 0.25f, 1e-3f);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace
