// Cost of one deferred frame (geometry pass and every light pass) at 1280 x 720 with a scene of
// 65 drawables and 26 lights of all eight types. Under Mesa's no-op driver (GALLIUM_NOOP=1) the
// figure is the engine's own CPU work; under llvmpipe it is also reported in full-screen copies of
// the same size (the shared yardstick, FullScreenCopy.h), the cheapest frame a GPU can be asked for.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "demo/SharedResources.h"
#include "FullScreenCopy.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "engine/scene/StateNodes.h"
#include "render/DeferredScene.h"

using namespace greyfern;
using namespace selvara;

namespace {

// The render targets and the yardstick take this size. The hidden window has its own, 64 x 64, and
// has no say in theirs.
constexpr int32_t Width = 1280;
constexpr int32_t Height = 720;

// Twelve floats, 48 bytes with no padding. createScene repeats the byte offsets 0, 12, 24 and 40
// by hand when it describes the vertex buffer, so a change of field order or size has to be made
// there too.
struct Vertex {
    float position[3];
    float normal[3];
    float tangent[4];
    float texCoord[2];
};

// Appends a parallelogram with corners corner, corner + u, corner + u + v and corner + v. The
// normal is u x v, so the order of the two edges decides which side faces out: the floor's (80, 0,
// 0) x (0, 0, -80) gives (0, 6400, 0), which is up once normalized. Swapping u and v would turn
// the face over.
void addQuad(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, Vector3 corner, Vector3 u, Vector3 v) {
    Vector3 n = u.cross(v).normalized();
    Vector3 t = u.normalized();
    // Read before the four vertices go in, so that the indices point at this quad's own corners:
    // the second quad starts at 4 and adds 4, 5, 6 and 4, 6, 7.
    auto base = uint32_t(vertices.size());
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        Vector3 p = corner + u * c[0] + v * c[1];
        vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y, t.z, 1}, {c[0], c[1]}});
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

// A new 2 x 2 opaque texture of one colour, 16 bytes in all. Sampling gives the same value at any
// coordinate.
Ref<Texture2D> flatTexture(uint8_t r, uint8_t g, uint8_t b) {
    uint8_t texel[16];
    for (int i = 0; i < 4; ++i) {
        texel[i * 4] = r;
        texel[i * 4 + 1] = g;
        texel[i * 4 + 2] = b;
        texel[i * 4 + 3] = 255;
    }
    Ref<Texture2D> texture(new Texture2D);
    texture->create(2, 2, TextureFormat::RGBA8);
    texture->bind();
    texture->upload(texel);
    texture->unbind();
    return texture;
}

// createScene reads cube and fills viewer. The owner therefore sets cube before the scene is
// created and can use viewer only afterwards.
class BenchScene : public DeferredScene {
public:
    Ref<Scene> createScene() override {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        addQuad(vertices, indices, Vector3(-40, 0, 40), Vector3(80, 0, 0), Vector3(0, 0, -80));
        // The split between the two meshes in the shared buffers: indices 0 to 5 are the floor,
        // and the five box faces add 30 more from index 6 on.
        int32_t floorCount = int32_t(indices.size());
        // One box: five faces of a unit cube standing on the floor.
        Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        // Each edge pair is ordered so that its cross product points out of the cube: x and y give
        // +z for the face at z = 1, -z and y give +x for the face at x = 1. The bottom is left
        // out, as it would lie on the floor.
        addQuad(vertices, indices, Vector3(0, 0, 1), x, y);
        addQuad(vertices, indices, Vector3(1, 0, 0), -x, y);
        addQuad(vertices, indices, Vector3(1, 0, 1), -z, y);
        addQuad(vertices, indices, Vector3(0, 0, 0), z, y);
        addQuad(vertices, indices, Vector3(0, 1, 1), x, -z);

        Ref<VertexBuffer> vertexBuffer(new VertexBuffer);
        vertexBuffer->stride = sizeof(Vertex);
        vertexBuffer->addAttribute(AttributeSemantic::Position, 0, 3);
        vertexBuffer->addAttribute(AttributeSemantic::Normal, 12, 3);
        vertexBuffer->addAttribute(AttributeSemantic::Tangent, 24, 4);
        vertexBuffer->addAttribute(AttributeSemantic::TexCoord, 40, 2);
        vertexBuffer->create();
        vertexBuffer->bind();
        vertexBuffer->setData(vertices.size() * sizeof(Vertex), vertices.data(), BufferUsage::StaticDraw);
        vertexBuffer->unbind();
        Ref<IndexBuffer> indexBuffer(new IndexBuffer);
        // Must match the uint32_t indices, as must the factor 4 in the size passed to setData.
        indexBuffer->indexSize = 4;
        indexBuffer->create();
        indexBuffer->bind();
        indexBuffer->setData(indices.size() * 4, indices.data(), BufferUsage::StaticDraw);
        indexBuffer->unbind();

        // Comes from the registry, so Setup has to build and register this program before it loads
        // the scene.
        Ref<Program> program = ProgramRegistry::get("deferred/geometry_dot3");
        SamplerSetBuilder builder;
        builder.setProgram(program);
        builder.create();
        builder.add(flatTexture(160, 160, 160), "diffuse");
        builder.add(flatTexture(255, 255, 255), "specular");
        // In the usual normal map encoding, 128 stands for about 0 and 255 for 1, so this is a
        // normal straight out of the surface and leaves the lighting flat.
        builder.add(flatTexture(128, 128, 255), "bump");
        builder.add(flatTexture(255, 255, 255), "detail");

        Ref<Group> root(new Group);
        Ref<ProgramNode> programNode(new ProgramNode(program));
        Ref<SamplerSetNode> samplers(new SamplerSetNode(builder.result()));
        // One program, one sampler set and one vertex array serve all 65 drawables. These differ
        // only in index range and transform.
        Ref<VAOModel> model(new VAOModel(createVertexArray(program, vertexBuffer, indexBuffer)));
        addChild(root, programNode);
        interpose(programNode, samplers);
        interpose(samplers, model);
        // 24 vertices: 4 for the floor and 20 for the box. The ranges below end at vertex 23, the
        // last one included.
        auto vertexCount = int32_t(vertices.size());
        addChild(model, Ref<Node>(new SubModel(MeshRange{0, 0, floorCount, 0, vertexCount - 1, GL_TRIANGLES})));
        for (int32_t i = 0; i < 64; ++i) {
            Ref<SubModel> box(new SubModel(
                MeshRange{floorCount, 0, int32_t(indices.size()) - floorCount, 0, vertexCount - 1, GL_TRIANGLES}));
            box->transform.mode = TransformMode::Position | TransformMode::Scale;
            // An 8 x 8 grid with 8 units between boxes, from -30 to 26 on both axes. Box 13 is in
            // column 5, row 1, at x = 10 and z = -22, with height 1 + 3 = 4. The cube's base is at
            // y = 0, so scaling it leaves it standing on the floor.
            box->transform.position = Vector3(float(i % 8) * 8.0f - 30.0f, 0.0f, float(i / 8) * 8.0f - 30.0f);
            box->transform.scale = Vector3(2.0f, 1.0f + float(i % 5), 2.0f);
            addChild(model, box);
        }

        viewer = new Camera(45, 1, 256);
        viewer->transform.mode = TransformMode::Position | TransformMode::Rotation;
        viewer->transform.position = Vector3(0, 20, 45);
        viewer->transform.rotation = Vector3(0, 0.45f, 0);
        // Camera and lights become siblings of root, not children, which keeps them outside the
        // program and sampler nodes the geometry hangs below.
        insertSibling(root, viewer, true);
        // Callers pass a freshly allocated light, and the Ref made in the last line takes it over.
        auto addLight = [&](Light* light, Vector3 position, Vector3 rotation = {}) {
            light->transform.mode = TransformMode::Position | TransformMode::Rotation;
            light->transform.position = position;
            light->transform.rotation = rotation;
            insertSibling(root, Ref<Node>(light), true);
        };
        const Vector3 blue(0.8f, 0.9f, 1.0f);
        // A 4 x 4 grid from -24 to 24 at height 2: light 6 is in column 2, row 1, at x = 8 and z =
        // -8. With the lights below the total is 16 + 3 + 1 + 1 + 2 + 1 + 1 + 1 = 26, the figure
        // the head of the file quotes.
        for (int32_t i = 0; i < 16; ++i)
            addLight(new PointLight(blue, 1.0f, 8.0f), Vector3(float(i % 4) * 16 - 24, 2, float(i / 4) * 16 - 24));
        for (int32_t i = 0; i < 3; ++i)
            addLight(new SpotLight(blue, 1.0f, 20.0f, 0.5f, 0.1f), Vector3(float(i) * 20 - 20, 12, 0), Vector3(0, -1.5707964f, 0));
        addLight(new AreaLight(blue, 1.0f, 10.0f), Vector3(0, 3, 10));
        addLight(new LinearLight(blue, 1.0f, 20.0f, 3.0f), Vector3(-10, 1, 20), Vector3(-1.5707964f, 0, 0));
        addLight(new CubeLight(blue, 1.0f, 10.0f, cube), Vector3(-10, 3, -10));
        addLight(new CubeLight(blue, 1.0f, 10.0f, cube), Vector3(10, 3, -10));
        addLight(new ProjectiveLight(blue, 1.0f, 25.0f, 50.0f, 0.45f, 0.1f, flatTexture(255, 255, 255)), Vector3(0, 15, 0),
                 Vector3(0, 1.5707964f, 0));
        addLight(new DirectionalLight(blue, 0.2f), Vector3(), Vector3(0.5f, 1.0f, 0));
        addLight(new AmbientLight(blue, 0.05f), Vector3());
        Ref<Scene> result(new Scene);
        result->root = root;
        return result;
    }

    // Kept beside the scene graph so that Setup can make it the active camera after loading.
    Ref<Camera> viewer;
    Ref<Texture> cube;
};

// Owns the context, the device and the loaded scene for both benchmarks. Any step that fails
// returns early and leaves ok false, which the benchmarks and main test before they call frame or
// copy.
struct Setup {
    SDL_Window* window = nullptr;
    Ref<Device> device;
    std::unique_ptr<bench::FullScreenCopy> yardstick;
    Ref<BenchScene> part;
    bool ok = false;

    // The order matters: GL entry points need a current context, render targets and programs need
    // the entry points, and loading the scene needs the registered programs.
    Setup() {
        SDL_Init(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window || !SDL_GL_CreateContext(window)) return;
        // Has to be set before glewInit, since older GLEW versions otherwise leave out functions
        // in a core profile.
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK) return;
        // Relative to the working directory, which may hold data/ itself or lie right beside it.
        std::string shaders = std::filesystem::exists("data/shaders") ? "data/shaders/" : "../data/shaders/";
        RenderTargetSizes sizes{Width, Height, Width, Height};
        if (!createRenderTextures(sizes) || !createFramebuffers(sizes)) return;
        for (const char* name : DeferredScene::lightProgramNames) {
            Ref<Program> program = buildProgram(shaders, name, true);
            if (!program) return;
            ProgramRegistry::add(name, program);
        }
        Ref<Program> geometry = buildProgram(shaders, "deferred/geometry_dot3", false);
        if (!geometry) return;
        ProgramRegistry::add("deferred/geometry_dot3", geometry);
        Ref<TextureCube> cube(new TextureCube);
        cube->create(4, 4, TextureFormat::RGBA8);
        TextureRegistry::add("cubemaps/viruslight", cube);
        TextureRegistry::add("pointlight.png", flatTexture(255, 255, 255));
        device = new Device;
        part = new BenchScene;
        part->cube = cube;
        if (!part->load()) return;
        // One update at time zero before the first frame. The camera is assigned after load
        // because viewer is empty until createScene has run.
        part->update(0.0f, 0.0f);
        part->camera = part->viewer;
        yardstick = std::make_unique<bench::FullScreenCopy>(Width, Height);
        if (!yardstick->ok()) return;
        ok = true;
    }

    void frame() {
        device->resetState();
        part->render(*device, 0.0f, 0.0f);
        // Waits until the driver has finished the frame. Without it the clock could stop while
        // drawing was still queued.
        glFinish();
    }

    void copy() { yardstick->run(); }
};

// Built on the first call. The benchmarks test ok ahead of their loops, so construction stays out
// of the measured time.
Setup& setup() {
    static Setup instance;
    return instance;
}

void DeferredFrame(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no GL context or the deferred scene did not load");
        return;
    }
    for (auto _ : state) setup().frame();
}
BENCHMARK(DeferredFrame)->Unit(benchmark::kMillisecond);

void CopyYardstick(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no GL context or the deferred scene did not load");
        return;
    }
    for (auto _ : state) setup().copy();
}
BENCHMARK(CopyYardstick)->Unit(benchmark::kMillisecond);

// Mean wall time of one step in seconds. The loop calls setup() itself, so the caller must have
// called it before, or building the scene would be counted as well.
double secondsPer(void (Setup::*step)(), int32_t repeats) {
    auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < repeats; ++i) (setup().*step)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Builds the setup here if a filter left out both benchmarks. A frame of 60 ms against a copy
    // of 2 ms prints as 30.0 (60.00 ms / 2.00 ms).
    if (setup().ok) {
        double frame = secondsPer(&Setup::frame, 10);
        double copy = secondsPer(&Setup::copy, 10);
        std::printf("deferred frame / full-screen copy at %d x %d: %.1f (%.2f ms / %.2f ms)\n", Width, Height,
                    frame / copy, frame * 1e3, copy * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
