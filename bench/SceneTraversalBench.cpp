// Cost of the per-frame scene traversals per node, on a tree of the size the parts build: a 66-part
// robot (nested, every part animated by envelopes) and 2047 placed instances, about 4200 nodes. The
// update benchmark needs nothing else; the drawing benchmarks need a GL 3.3 context (run under Xvfb)
// and are skipped without one. Drawables issue no draw call, so the figures are the traversal with
// its state nodes and matrix uploads.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/animation/Controllers.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/Shader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateNodes.h"

using namespace greyfern;

namespace {

// An empty draw keeps geometry cost out of the figures while the node still takes part in the
// traversal.
struct NoDraw : Drawable {
    void draw(Ref<Device>&, float) override {}
};

// Four keys alternate in sign: an amplitude of 0.1 gives -0.1, 0.1, -0.1, 0.1 at times 0, 4, 8 and
// 12. The repeat keeps the motion going however far the beat runs.
Ref<Envelope> swing(float amplitude) {
    Ref<Envelope> e(new Envelope());
    for (int k = 0; k < 4; ++k) {
        EnvelopeKey key;
        key.time = float(k) * 4.0f;
        key.value = (k & 1) ? amplitude : -amplitude;
        key.shape = EnvelopeShape::TCB;
        e->addKey(key);
    }
    e->postBehavior = EnvelopeBehavior::Repeat;
    return e;
}

struct Tree {
    Ref<Node> root;
    Ref<Node> drawRoot;  // below the program node
    int nodes = 0;
};

// Nodes should be attached through here, since the count divides the measured time. Returning the
// node lets a caller hang the next level below it.
Ref<Node> add(Tree& tree, const Ref<Node>& parent, Ref<Node> node, uint32_t mask) {
    node->mask = mask;
    addChild(parent, node);
    ++tree.nodes;
    return node;
}

// Robot: 66 parts in chains of six levels below a body, each with a position-rotation controller.
void buildRobot(Tree& tree, const Ref<Node>& parent) {
    Ref<Envelope> channels[9];
    // Nine amplitudes from 0.1 to 0.9. The one controller built from them is shared by every part.
    for (int c = 0; c < 9; ++c) channels[c] = swing(0.1f * float(c + 1));
    Ref<Controller> controller(new PositionRotationController(channels));
    Ref<Node> body = add(tree, parent, Ref<Node>(new NoDraw()), 1);
    body->transform.mode = 7;
    body->addController(controller);
    int parts = 1;
    // The body is part 1, so 65 remain: ten chains of six and a last one of five, which the inner
    // test on parts cuts short.
    while (parts < 66) {
        Ref<Node> link = body;
        for (int level = 0; level < 6 && parts < 66; ++level, ++parts) {
            link = add(tree, link, Ref<Node>(new NoDraw()), 1);
            link->transform.mode = 7;
            link->addController(controller);
        }
    }
}

// Instances: a group per instance (mode 3) carrying one drawable.
void buildInstances(Tree& tree, const Ref<Node>& parent) {
    for (int i = 0; i < 2047; ++i) {
        Ref<Node> group = add(tree, parent, Ref<Node>(new Group()), 2);
        group->transform.mode = 3;
        // A grid 45 wide: the last instance, 2046, lands at x = 21, z = 45.
        group->transform.position = {float(i % 45), 0.0f, float(i / 45)};
        group->transform.rotation = {0.01f * float(i), 0.0f, 0.0f};
        add(tree, group, Ref<Node>(new NoDraw()), 2);
    }
}

// With a null program no program node is made and the tree needs no GL. It then has 1 root, 66
// robot nodes and 2 x 2047 instance nodes, 4161 in all; a program adds one.
Tree buildTree(const Ref<Program>& program) {
    Tree tree;
    tree.root = new Group();
    // Root and program node carry all mask bits, while the robot has bit 1 and the instances bit
    // 2, so a mask can tell the two groups apart.
    tree.root->mask = ~0u;
    tree.nodes = 1;
    Ref<Node> below = tree.root;
    if (program) below = add(tree, tree.root, Ref<Node>(new ProgramNode(program)), ~0u);
    tree.drawRoot = below;
    buildRobot(tree, below);
    buildInstances(tree, below);
    return tree;
}

bool contextReady = false;

// Tries once per process. After a failure contextReady stays false, so later calls report it again
// without another attempt.
bool makeContext() {
    static bool tried = false;
    if (tried) return contextReady;
    tried = true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("Greyfern bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !SDL_GL_CreateContext(window)) return false;
    glewExperimental = GL_TRUE;
    GLenum status = glewInit();
    // GLEW reports a missing GLX display only after loading the GL functions, so the context is
    // usable, for example on Wayland.
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) return false;
    // glewInit can leave an error behind on a core profile; clear it so later checks don't see it.
    while (glGetError() != GL_NO_ERROR) {
    }
    contextReady = true;
    return true;
}

// Both matrices must affect the output: a linker may drop an unused uniform, and its upload would
// then be missing from the figures. Returns null when linking fails.
Ref<Program> mvpAndNormalProgram() {
    Ref<Program> program(new Program());
    program->vertexShader = new Shader(ShaderStage::Vertex);
    program->vertexShader->source =
        "#version 330 core\nin vec3 POSITION;\nuniform mat4 ModelViewProjectionMatrix;\nuniform mat3 NormalMatrix;\n"
        "out vec3 n;\nvoid main() { n = NormalMatrix * POSITION; gl_Position = ModelViewProjectionMatrix * "
        "vec4(POSITION, 1.0); }\n";
    program->fragmentShader = new Shader(ShaderStage::Fragment);
    program->fragmentShader->source =
        "#version 330 core\nin vec3 n;\nout vec4 color;\nvoid main() { color = vec4(n, 1.0); }\n";
    return program->link() ? program : Ref<Program>();
}

void perNode(benchmark::State& state, int nodes) {
    // Call after the timed loop. The inverted rate is time / (nodes x iterations): 749 us per
    // iteration over 4161 nodes prints as about 180 ns.
    state.counters["nodes"] = nodes;
    // Seconds per node, printed with its SI prefix (for example "180ns").
    state.counters["per_node"] = benchmark::Counter(
        double(nodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UpdateTraversal(benchmark::State& state) {
    Tree tree = buildTree(nullptr);
    Ref<Scene> scene(new Scene());
    scene->root = tree.root;
    float beat = 0.0f;
    for (auto _ : state) {
        scene->update(beat);
        // Moves time on so that each iteration evaluates the envelopes at a new beat.
        beat += 0.01f;
        benchmark::DoNotOptimize(tree.root->transform.worldMatrix);
    }
    perNode(state, tree.nodes);
}
BENCHMARK(BM_UpdateTraversal);

// Only the loop body is timed; context, program, tree and the release at the end stay outside it.
// Both early exits come before the loop, as SkipWithError itself doesn't return from the function.
void drawBenchmark(benchmark::State& state, uint32_t mask) {
    if (!makeContext()) {
        state.SkipWithError("no GL 3.3 context (run under Xvfb)");
        return;
    }
    Ref<Program> program = mvpAndNormalProgram();
    if (!program) {
        state.SkipWithError("program did not link");
        return;
    }
    Ref<Device> device(new Device());
    Ref<StateSet> stateSet(new StateSet());
    stateSet->device = device;
    Tree tree = buildTree(program);
    Ref<Scene> scene(new Scene());
    scene->root = tree.root;
    // One update before the loop places the nodes; the scene then stays still, so no animation
    // cost enters the drawing figure.
    scene->update(1.0f);
    Matrix4 view = Matrix4::translation({0, -2, -30});
    for (auto _ : state) {
        stateSet->reset();
        scene->render(view, stateSet, mask);
    }
    perNode(state, tree.nodes);
    scene->releaseGraph();
    device->resetState();
}

// The two cases draw the same tree and differ only in the mask: 0 has no bit set, 2 is the
// instances' bit. Both divide by the full node count, whatever the mask leaves out.
void BM_DrawTraversalFull(benchmark::State& state) { drawBenchmark(state, 0); }
void BM_DrawTraversalMaskedInstances(benchmark::State& state) { drawBenchmark(state, 2); }
BENCHMARK(BM_DrawTraversalFull);
BENCHMARK(BM_DrawTraversalMaskedInstances);

}  // namespace

BENCHMARK_MAIN();
