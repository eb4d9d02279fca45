// The per-frame path (update, state-set reset, drawing traversal with state nodes and matrices)
// must not allocate. The sanitizer runtime reports every allocation to a hook; allocations on the main
// thread are counted while a frame runs (the GL driver's worker threads are not ours).
#include <string>

#include "engine/animation/Controllers.h"
#include "engine/gpu/Shader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateNodes.h"
#include "support/AllocationCounter.h"
#include "support/GlTest.h"

using selvara::test::AllocationCounter;

using namespace greyfern;

namespace {

// Counts its draws and makes no GL call, so the count measures the scene's own work rather than a
// mesh.
struct Quiet : Drawable {
    void draw(Ref<Device>&, float) override { ++draws; }
    int draws = 0;
};

// Two TCB keys, the second at time 8 with value 3, and oscillation after the last key. Times below
// and beyond 8 thus take different paths through the envelope.
Ref<Envelope> ramp() {
    Ref<Envelope> e(new Envelope());
    EnvelopeKey a, b;
    a.shape = b.shape = EnvelopeShape::TCB;
    b.time = 8.0f;
    b.value = 3.0f;
    e->addKey(a);
    e->addKey(b);
    e->postBehavior = EnvelopeBehavior::Oscillate;
    return e;
}

class SceneAllocationTest : public selvara::test::GlTest {};

}  // namespace

TEST_F(SceneAllocationTest, FrameAfterTheFirstAllocatesNothing) {
    if (!AllocationCounter::available()) GTEST_SKIP() << "allocations are counted in the sanitizer build only";
    Ref<Device> device(new Device());
    Ref<StateSet> stateSet(new StateSet());
    stateSet->device = device;
    Ref<Program> program(new Program());
    program->vertexShader = new Shader(ShaderStage::Vertex);
    // NormalMatrix feeds a colour the fragment shader really outputs. Otherwise the linker could
    // drop the uniform, and setting it would not be part of the measured frame.
    program->vertexShader->source =
        "#version 330 core\nin vec3 POSITION;\nuniform mat4 ModelViewProjectionMatrix;\nuniform mat3 NormalMatrix;\n"
        "out vec3 n;\nvoid main() { n = NormalMatrix * POSITION; gl_Position = ModelViewProjectionMatrix * "
        "vec4(POSITION, 1.0); }\n";
    program->fragmentShader = new Shader(ShaderStage::Fragment);
    program->fragmentShader->source =
        "#version 330 core\nin vec3 n;\nout vec4 color;\nvoid main() { color = vec4(n, 1.0); }\n";
    ASSERT_TRUE(program->link());

    Ref<Node> root(new Group());
    root->mask = ~0u;
    Ref<Node> programNode(new ProgramNode(program));
    programNode->mask = ~0u;
    addChild(root, programNode);
    DepthStencilState noDepth;
    Ref<Node> depthNode(new DepthStencilStateNode(noDepth));
    depthNode->mask = ~0u;
    addChild(programNode, depthNode);
    Ref<Envelope> channels[9];
    for (int c = 0; c < 9; ++c) channels[c] = ramp();
    Ref<Quiet> first;
    for (int i = 0; i < 100; ++i) {
        Ref<Quiet> leaf(new Quiet());
        leaf->mask = 1u + (i & 1);
        // Even leaves get mask 1 and odd ones mask 2, so the two passes of a frame differ in what
        // they draw.
        leaf->transform.mode = 7;
        leaf->addController(Ref<Controller>(new PositionRotationController(channels)));
        // Odd leaves hang below the depth state and even ones beside it, so traversal has to enter
        // and leave a state node.
        addChild(i % 2 ? depthNode : programNode, leaf);
        if (!first) first = leaf;
    }
    Ref<Scene> scene(new Scene());
    scene->root = root;

    // One update and two render passes with different last arguments, each after its own state
    // reset.
    auto frame = [&](float beat) {
        scene->update(beat);
        stateSet->reset();
        scene->render(Matrix4::translation({0, 0, -5}), stateSet, 0);
        stateSet->reset();
        scene->render(Matrix4::translation({0, 0, -5}), stateSet, 2);
    };
    // Runs once uncounted, so storage that grows on first use is already in place when counting
    // begins.
    frame(0.5f);
    // The hook sees this thread's allocations.
    AllocationCounter::start();
    // Proves that the counter works, since a dead hook would also report zero. A hundred
    // characters are too long for the string's internal buffer.
    delete new std::string(100, 'x');
    ASSERT_GE(AllocationCounter::stop(), 1);

    AllocationCounter::start();
    frame(1.5f);
    // Beat 1.5 lies before the envelopes' last key and beat 20 beyond it, so both kinds of
    // evaluation are counted.
    frame(20.0f);
    EXPECT_EQ(AllocationCounter::stop(), 0);
    // The first leaf was drawn once in each of three frames, so it took part in one of the two
    // passes and the frames really did draw.
    EXPECT_EQ(first->draws, 3);
    device->resetState();
}
