/*
 * Builds small scene trees over a real GL device and checks in which order states are applied,
 * drawables drawn and states restored, and what the device holds at each draw. The fixture shares
 * one device, one state set and one log among all nodes of a test: probes and logging states
 * append to the log, and the test compares it with the expected traversal. Tests that rely on
 * transforms or controllers call update() before render(). The last argument of render() is a pass
 * mask, and a pass of 0 filters nothing.
 */
#include "engine/scene/Scene.h"

#include <string>
#include <vector>

#include "engine/gpu/Shader.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Model.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "engine/scene/StateNodes.h"
#include "support/GlTest.h"

using namespace greyfern;

namespace {

// The input shade has to match the output that makeProgram declares in each vertex shader, so a
// vertex body is expected to write it.
constexpr const char* FragmentSource =
    "#version 330 core\nin vec3 shade;\nout vec4 color;\nvoid main() { color = vec4(shade, 1.0); }\n";

// The declarations land at global scope, after POSITION and shade, and the body becomes the whole
// of main(). A failed link is recorded as a test failure but the program is still returned, so the
// calling test runs on.
Ref<Program> makeProgram(const std::string& declarations, const std::string& body,
                         const char* fragment = FragmentSource) {
    Ref<Program> program(new Program());
    program->vertexShader = new Shader(ShaderStage::Vertex);
    program->vertexShader->source = "#version 330 core\nin vec3 POSITION;\nout vec3 shade;\n" + declarations +
                                    "\nvoid main() {\n" + body + "\n}\n";
    program->fragmentShader = new Shader(ShaderStage::Fragment);
    program->fragmentShader->source = fragment;
    EXPECT_TRUE(program->link());
    return program;
}

// Each call links a new Program, so tests can tell two of them apart by comparing references
// although their sources are equal. It declares no uniforms, hence no standard matrices.
Ref<Program> plainProgram() { return makeProgram("", "shade = POSITION; gl_Position = vec4(POSITION, 1.0);"); }

// Records what the device holds when the traversal reaches it.
struct Probe : Drawable {
    Probe(std::vector<std::string>* log, std::string label) : log(log), label(std::move(label)) {}
    void draw(Ref<Device>& device, float time) override {
        log->push_back(label);
        // Both references are overwritten at each draw, so after several renders they show the
        // state of the last one. They stay null if the probe was never reached.
        program = device->program();
        samplerSet = device->samplerSet();
    }
    std::vector<std::string>* log;
    std::string label;
    Ref<Program> program;
    Ref<SamplerSet> samplerSet;
};

// Leaves the StateSet untouched, so what it logs shows the traversal order alone, without any
// effect on the device.
struct LoggingState : State {
    LoggingState(std::vector<std::string>* log, std::string label) : log(log), label(std::move(label)) {}
    void apply(StateSet&) override { log->push_back("apply " + label); }
    void restore(StateSet&) override { log->push_back("restore " + label); }
    std::vector<std::string>* log;
    std::string label;
};

// The counter is a plain pointer that the destructor writes through, so the int has to outlive the
// last reference to the node.
struct Counted : Group {
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }
    int* destroyed;
};

// Counts how often the update traversal reaches the node it is attached to, whatever time is
// passed.
struct Counting : Controller {
    void update(Node&, float) override { ++calls; }
    int calls = 0;
};

class SceneTest : public selvara::test::GlTest {
protected:
    // The base fixture is set up first, because the Device is created and used on top of its GL
    // environment. The state set gets its device before reset() is called on it.
    void SetUp() override {
        GlTest::SetUp();
        device = new Device();
        stateSet = new StateSet();
        stateSet->device = device;
        stateSet->reset();
    }
    // The device is reset while the base fixture is still up, so the order mirrors SetUp.
    void TearDown() override {
        device->resetState();
        GlTest::TearDown();
    }
    // The probe keeps a pointer to the fixture's log, so labels from all probes of a test end up
    // in one sequence.
    Ref<Probe> probe(const std::string& label) { return Ref<Probe>(new Probe(&log, label)); }

    Ref<Device> device;
    Ref<StateSet> stateSet;
    std::vector<std::string> log;
};

}  // namespace

// One depth-stencil record and one program are pushed first, so the reset has something to remove.
// The record stacks must come back to size 1 rather than 0, since a default stays at the bottom,
// while programs and sampler sets have no default and become empty.
TEST_F(SceneTest, ResetLeavesOneDefaultPerRecordStackAndNoProgramsOrSamplerSets) {
    stateSet->pushDepthStencil(DepthStencilState());
    stateSet->pushProgram(plainProgram());
    stateSet->reset();
    EXPECT_EQ(stateSet->blendStates.size(), 1u);
    EXPECT_EQ(stateSet->depthStencilStates.size(), 1u);
    EXPECT_EQ(stateSet->rasterizerStates.size(), 1u);
    EXPECT_TRUE(stateSet->programs.empty());
    EXPECT_TRUE(stateSet->samplerSets.empty());
    EXPECT_TRUE(device->depthStencilState().depthTest);
    EXPECT_EQ(device->depthStencilState().depthFunction, CompareFunction::LessEqual);
}

TEST_F(SceneTest, NestedProgramNodesRebindTheOuterProgramAndKeepTheLastOne) {
    Ref<Program> outerProgram = plainProgram(), innerProgram = plainProgram(), alternate = plainProgram();
    Ref<ProgramNode> outer(new ProgramNode(outerProgram));
    Ref<ProgramNode> inner(new ProgramNode(innerProgram));
    outer->apply(*stateSet);
    inner->apply(*stateSet);
    EXPECT_EQ(device->program(), innerProgram);
    inner->restore(*stateSet);
    EXPECT_EQ(device->program(), outerProgram);
    // No outer program is left to go back to here, so the last one stays bound instead of the
    // device being left with none.
    outer->restore(*stateSet);
    EXPECT_EQ(device->program(), outerProgram);

    stateSet->useAlternatePrograms = true;
    inner->apply(*stateSet);  // no alternate: its own program
    EXPECT_EQ(device->program(), innerProgram);
    inner->restore(*stateSet);
    // The alternate is attached between a restore and the next apply, so the same node is seen
    // first without one, falling back to its own program, and then with one.
    inner->alternateProgram = alternate;
    inner->apply(*stateSet);
    EXPECT_EQ(device->program(), alternate);
    inner->restore(*stateSet);
}

TEST_F(SceneTest, SamplerSetBuilderBindsByNameAndNestedSetsRestore) {
    // Both samplers contribute to the colour because a GLSL linker may drop unused uniforms, and
    // then the name lookups below would fail. There is deliberately no sampler called specular.
    Ref<Program> program = makeProgram("", "shade = POSITION; gl_Position = vec4(POSITION, 1.0);",
                                       "#version 330 core\nin vec3 shade;\nuniform sampler2D diffuse;\n"
                                       "uniform sampler2D bump;\nout vec4 color;\nvoid main() { color = "
                                       "texture(diffuse, shade.xy) + texture(bump, shade.xy); }\n");
    Ref<Texture2D> texture(new Texture2D());
    ASSERT_TRUE(texture->create(4, 4, TextureFormat(0)));
    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.create();
    EXPECT_TRUE(builder.add(texture, "bump"));
    // A name the program does not declare is refused and adds no entry, which is why the set below
    // has size 1 after two calls.
    EXPECT_FALSE(builder.add(texture, "specular"));
    Ref<SamplerSet> outerSet = builder.result();
    ASSERT_EQ(outerSet->size(), 1);
    EXPECT_EQ(outerSet->bindings()[0].unit, program->findSampler("bump")->unit);
    // Starts a fresh set. The one taken from result() before must stay as it was, since both are
    // used in the same tree below.
    builder.create();
    builder.add(texture, "diffuse");
    Ref<SamplerSet> innerSet = builder.result();
    EXPECT_NE(innerSet, outerSet);

    Ref<Node> root(new Group());
    Ref<Node> programNode(new ProgramNode(program));
    Ref<Node> outer(new SamplerSetNode(outerSet));
    Ref<Node> inner(new SamplerSetNode(innerSet));
    Ref<Probe> inside = probe("inside"), after = probe("after");
    addChild(root, programNode);
    addChild(programNode, outer);
    addChild(outer, inner);
    addChild(inner, inside);
    // Being the next sibling of inner, this probe is drawn once inner's subtree is done, so it
    // sees whether the outer set was bound again.
    addChild(outer, after);
    Ref<Scene> scene(new Scene());
    scene->root = root;
    scene->update(0.0f);
    scene->render(Matrix4(), stateSet, 0);
    EXPECT_EQ(inside->samplerSet, innerSet);
    EXPECT_EQ(after->samplerSet, outerSet);
    EXPECT_EQ(log, (std::vector<std::string>{"inside", "after"}));
}

TEST_F(SceneTest, DisabledGroupIsHiddenInBothTraversalsButStillAnimates) {
    Ref<Node> root(new Group());
    // All mask bits are set on every node here, so a pass of 4 rejects none of them by mask and
    // the enabled flag alone decides what is hidden.
    root->mask = ~0u;
    Ref<Node> hidden(new Group());
    hidden->enabled = false;
    hidden->mask = ~0u;
    Ref<Probe> below = probe("below"), visible = probe("visible");
    below->mask = visible->mask = ~0u;
    Ref<Counting> counting(new Counting());
    below->addController(counting);
    addChild(root, hidden);
    addChild(hidden, below);
    addChild(root, visible);
    Ref<Scene> scene(new Scene());
    scene->root = root;
    scene->update(1.0f);
    // The controller sits below the disabled group, so one call proves that update() descends
    // through it.
    EXPECT_EQ(counting->calls, 1);
    scene->render(Matrix4(), stateSet, 0);
    scene->render(Matrix4(), stateSet, 4);
    // One entry per render: the unmasked and the masked pass each draw the visible probe and skip
    // the hidden one.
    EXPECT_EQ(log, (std::vector<std::string>{"visible", "visible"}));
}

TEST_F(SceneTest, MaskedPassSkipsSubtreesWhoseMaskMisses) {
    Ref<Node> root(new Group());
    root->mask = ~0u;
    Ref<Node> groupOne(new Group()), groupTwo(new Group());
    groupOne->mask = 1;
    groupTwo->mask = 2;
    Ref<Probe> underOne = probe("under one"), underTwo = probe("under two");
    // Both probes match pass 2 themselves, so the difference comes from their parents: 1 & 2 is 0
    // and cuts off the whole subtree, while 2 & 2 is 2 and lets the traversal in.
    underOne->mask = underTwo->mask = 2;
    addChild(root, groupOne);
    addChild(groupOne, underOne);
    addChild(root, groupTwo);
    addChild(groupTwo, underTwo);
    Ref<Scene> scene(new Scene());
    scene->root = root;
    scene->render(Matrix4(), stateSet, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"under two"}));
    log.clear();
    // With pass 0 the masks are not consulted, so both probes are drawn in tree order.
    scene->render(Matrix4(), stateSet, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"under one", "under two"}));
}

TEST_F(SceneTest, StateRestoresAfterAllDescendantsAlsoAroundDisabledNodes) {
    Ref<Node> state(new LoggingState(&log, "S"));
    Ref<Node> off = probe("off");
    off->enabled = false;
    // The last child is a group with a child of its own, so the traversal has to climb two levels
    // before it may restore S. A restore done after the direct children alone would log too early.
    Ref<Node> deep(new Group());
    addChild(state, probe("first"));
    addChild(state, off);
    addChild(state, deep);
    addChild(deep, probe("deep"));
    Ref<Node> sibling = probe("sibling");
    // The sibling stands beside the root of the scene. It must be drawn too, but outside the
    // root's state, so after "restore S".
    insertSibling(state, sibling, true);
    Ref<Scene> scene(new Scene());
    scene->root = state;
    scene->render(Matrix4(), stateSet, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"apply S", "first", "deep", "restore S", "sibling"}));
}

TEST_F(SceneTest, ProgramWithOnlyNormalMatrixReceivesTheInverseTranspose) {
    Ref<Program> program = makeProgram("uniform mat3 NormalMatrix;",
                                       "shade = NormalMatrix * POSITION; gl_Position = vec4(POSITION, 1.0);");
    // A single bit in the mask means the program asks for a single standard matrix, which the
    // identity checks at the end depend on.
    ASSERT_EQ(program->standardMatrixMask, 1 << 10);
    Ref<Node> programNode(new ProgramNode(program));
    Ref<Probe> drawable = probe("scaled");
    drawable->transform.mode = TransformMode::Rotation | TransformMode::Scale;
    drawable->transform.rotation = {0.4f, 0.0f, 0.0f};
    // The scale tells the inverse transpose from a plain copy of the upper 3x3: the copy would
    // hold 2 R, four times the expected R / 2.
    drawable->transform.scale = {2, 2, 2};
    addChild(programNode, drawable);
    Ref<Scene> scene(new Scene());
    scene->root = programNode;
    scene->update(0.0f);
    // The view turns about another axis than the drawable, so multiplying the two in the wrong
    // order gives a different result.
    Matrix4 view = headingPitchBank({0.0f, 0.3f, 0.0f});
    scene->render(view, stateSet, 0);

    // The model-view of a uniformly scaled drawable is 2 R, so the normal matrix is R / 2.
    Matrix3 rotation = (view * headingPitchBank({0.4f, 0.0f, 0.0f})).upper3x3();
    const Matrix3& stored = device->matrix3(StandardMatrix::Normal);
    float uploaded[9];
    // Reads the value back from GL, so the upload is checked separately from the copy the device
    // keeps.
    glGetUniformfv(program->name, program->findUniform("NormalMatrix")->location, uploaded);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(stored(row, column), rotation(row, column) / 2.0f, 1e-5f);
            // GL stores columns one after another, so row 1, column 2 is element 2 * 3 + 1 = 7.
            EXPECT_NEAR(uploaded[column * 3 + row], rotation(row, column) / 2.0f, 1e-5f);
        }
    // Nothing else was computed for this program.
    EXPECT_EQ(device->matrix4(StandardMatrix::ModelView), Matrix4::identity());
    EXPECT_EQ(device->matrix4(StandardMatrix::World), Matrix4::identity());
}

TEST_F(SceneTest, ModelViewProjectionUsesTheDevicesProjection) {
    Ref<Program> program = makeProgram("uniform mat4 ModelViewProjectionMatrix;\nuniform mat4 WorldMatrix;",
                                       "shade = POSITION; gl_Position = ModelViewProjectionMatrix * WorldMatrix * "
                                       "vec4(POSITION, 1.0);");
    device->bindProgram(program);
    Matrix4 projection = perspective(60.0f, 1.5f, 1.0f, 100.0f);
    // render() receives just the view, so the projection has to be on the device beforehand.
    device->setMatrix(StandardMatrix::Projection, projection);
    Ref<Node> programNode(new ProgramNode(program));
    Ref<Probe> drawable = probe("moved");
    drawable->transform.mode = TransformMode::Position;
    drawable->transform.position = {1, 2, 3};
    addChild(programNode, drawable);
    Ref<Scene> scene(new Scene());
    scene->root = programNode;
    scene->update(0.0f);
    Matrix4 view = Matrix4::translation({0, 0, -10});
    scene->render(view, stateSet, 0);
    // The translations hold small whole numbers, so the products can be compared exactly. The
    // model-view moves by (1, 2, 3 - 10) = (1, 2, -7).
    EXPECT_EQ(device->matrix4(StandardMatrix::ModelViewProjection),
              projection * (view * Matrix4::translation({1, 2, 3})));
    EXPECT_EQ(device->matrix4(StandardMatrix::World), Matrix4::translation({1, 2, 3}));
    EXPECT_EQ(scene->modelViewMatrix, view * Matrix4::translation({1, 2, 3}));
}

// A capture binds its own program and switches program binding off: the matrices each drawable gets
// are the ones that program declares, and the view matrices reach it at once, whatever the scene's
// own program nodes declare.
TEST_F(SceneTest, WithProgramBindingOffTheBoundProgramGetsTheMatricesItDeclares) {
    Ref<Program> sceneProgram = makeProgram("uniform mat3 NormalMatrix;",
                                            "shade = NormalMatrix * POSITION; gl_Position = vec4(POSITION, 1.0);");
    Ref<Program> capture = makeProgram("uniform mat4 ModelViewMatrix;\nuniform mat4 ViewMatrixInverse;",
                                       "shade = (ViewMatrixInverse * ModelViewMatrix * vec4(POSITION, 1.0)).xyz;"
                                       " gl_Position = vec4(POSITION, 1.0);");
    Ref<Node> programNode(new ProgramNode(sceneProgram));
    Ref<Probe> drawable = probe("moved");
    drawable->transform.mode = TransformMode::Position;
    drawable->transform.position = {1, 2, 3};
    addChild(programNode, drawable);
    Ref<Scene> scene(new Scene());
    scene->root = programNode;
    scene->update(0.0f);
    const Matrix4 view = Matrix4::translation({0, 0, -10});

    // The capture is bound before binding is switched off. During the render the program node
    // still applies its own program, and that must not replace the capture.
    device->bindProgram(capture);
    device->setProgramBindingEnabled(false);
    scene->render(view, stateSet, 0);
    // Switched on again right after the render, so the device reset in TearDown runs with binding
    // in its usual state.
    device->setProgramBindingEnabled(true);

    EXPECT_EQ(drawable->program, capture);
    // The expected depth is the drawable's 3 plus the view's -10, so -7. The inverse view undoes
    // the -10 and therefore holds +10.
    float modelView[16], viewInverse[16];
    glGetUniformfv(capture->name, capture->findUniform("ModelViewMatrix")->location, modelView);
    glGetUniformfv(capture->name, capture->findUniform("ViewMatrixInverse")->location, viewInverse);
    // GL holds columns: the translation is elements 12 to 14.
    EXPECT_FLOAT_EQ(modelView[14], -7.0f);
    EXPECT_FLOAT_EQ(modelView[13], 2.0f);
    EXPECT_FLOAT_EQ(viewInverse[14], 10.0f);
    // The scene's program was never bound and none of its matrices was computed.
    EXPECT_EQ(device->matrix3(StandardMatrix::Normal), Matrix3::identity());
}

TEST_F(SceneTest, DestroyingASceneFreesEveryNodeOnce) {
    int destroyed = 0;
    {
        // Locals are destroyed in reverse order, so the scene, declared first, goes last. By then
        // the other handles are gone and releasing the scene has to free the tree.
        Ref<Scene> scene(new Scene());
        Ref<Node> root(new Counted(&destroyed));
        Ref<Node> child(new Counted(&destroyed)), second(new Counted(&destroyed));
        Ref<Node> grandchild(new Counted(&destroyed));
        addChild(root, child);
        addChild(root, second);
        addChild(child, grandchild);
        insertSibling(root, Ref<Node>(new Counted(&destroyed)), true);
        scene->root = root;
        scene->stateSet = stateSet;
    }
    // Root, child, second, grandchild and the root's sibling make five. A lower count means a
    // leaked node, a higher one a node destroyed twice.
    EXPECT_EQ(destroyed, 5);
}
