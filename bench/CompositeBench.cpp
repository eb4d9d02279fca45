// Cost of the final composite at 1280 x 720 with its most expensive combination switched on (depth
// of field, glow and ambient occlusion: three effect engines and the "post/blit_dof_glow_ssao"
// program). Two figures are printed: the CPU cost of one composite frame under Mesa's no-op driver
// (GALLIUM_NOOP=1, measured in a child process because the driver reads the switch once), which is
// the engine's own work; and, under the driver the benchmark runs with (llvmpipe here), the cost of
// a frame in full-screen copies of the same size (the shared yardstick, FullScreenCopy.h).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "demo/SharedResources.h"
#include "FullScreenCopy.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "render/BlitEngine.h"
#include "render/GradientNoise.h"

using namespace greyfern;
using namespace selvara;

namespace {

constexpr int32_t Width = 1280;
constexpr int32_t Height = 720;

const char* const postPrograms[] = {
    "post/blur", "post/motion_blur", "post/radial_blur", "post/glow", "post/lightstreaks", "post/ssao",
    "post/blit", "post/blit_ssao", "post/blit_glow", "post/blit_glow_ssao", "post/blit_dof",
    "post/blit_dof_ssao", "post/blit_dof_glow", "post/blit_dof_glow_ssao",
};

Ref<Texture2D> patternTexture(int32_t width, int32_t height, TextureWrap wrap) {
    std::vector<uint8_t> texels(size_t(width * height * 4));
    uint32_t state = 7;
    for (uint8_t& t : texels) {
        state = state * 1664525u + 1013904223u;
        t = uint8_t(state >> 24);
    }
    Ref<Texture2D> texture(new Texture2D);
    texture->create(width, height, TextureFormat::RGBA8);
    texture->bind();
    texture->upload(texels.data());
    SamplerState sampling = texture->sampler;
    sampling.wrapS = sampling.wrapT = wrap;
    texture->applySamplerState(sampling);
    texture->unbind();
    return texture;
}

struct Setup {
    Ref<Device> device;
    std::unique_ptr<bench::FullScreenCopy> yardstick;
    Ref<BlitEngine> blit;
    bool ok = false;

    Setup() {
        SDL_Init(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The composite draws into the window's back buffer, so the window has the frame's size.
        SDL_Window* window = SDL_CreateWindow("bench", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window || !SDL_GL_CreateContext(window)) return;
        glewExperimental = GL_TRUE;
        glewInit();
        while (glGetError() != GL_NO_ERROR) {
        }
        std::string shaders = std::filesystem::exists("data/shaders") ? "data/shaders/" : "../data/shaders/";
        RenderTargetSizes sizes{Width, Height, Width, Height};
        if (!createRenderTextures(sizes) || !createFramebuffers(sizes)) return;
        for (const char* name : postPrograms) {
            Ref<Program> program = buildProgram(shaders, name, false);
            if (!program) return;
            ProgramRegistry::add(name, program);
        }
        TextureRegistry::add("noise.png", patternTexture(256, 256, TextureWrap::Repeat));
        TextureRegistry::add("color_map5.png", patternTexture(256, 16, TextureWrap::ClampToEdge));
        // Something to look at: the lit image and the depth buffer get the same pattern.
        Ref<Texture2D> lit = refCast<Texture2D>(TextureRegistry::get("light_accumulation"));
        std::vector<uint8_t> pattern(size_t(Width * Height * 4));
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t((i * 2654435761u) >> 24);
        lit->bind();
        lit->upload(pattern.data());
        lit->unbind();
        Ref<Texture2D> depth = refCast<Texture2D>(TextureRegistry::get("backbuffer_depth"));
        depth->bind();
        depth->upload(pattern.data());
        depth->unbind();

        initNoiseTables();
        device = new Device;
        blit = new BlitEngine;
        if (!blit->init(Width, Height, "color_map5.png")) return;
        blit->setCameraRange(1.0f, 256.0f);
        blit->noiseAmount = 0.05f;
        blit->noiseSpeed = 1.0f;
        for (int slot : {BlitEngine::DepthOfField, BlitEngine::Glow, BlitEngine::AmbientOcclusion}) {
            blit->setEnabled(slot, true);
        }
        blit->passes[BlitEngine::Blur] = 2;
        blit->passes[BlitEngine::Glow] = 2;
        yardstick = std::make_unique<bench::FullScreenCopy>(Width, Height);
        if (!yardstick->ok()) return;
        ok = true;
        // The driver compiles its shader variants on the first draws; keep that out of the figures.
        frame();
        copy();
    }

    // What the show does after the light passes: reset state as a frame starts, the composite.
    void frame() {
        device->resetState();
        DepthStencilState noDepth;
        noDepth.depthWrite = false;
        device->applyDepthStencilState(noDepth);
        RasterizerState noCull;
        noCull.cullEnabled = false;
        device->applyRasterizerState(noCull);
        blit->time += 0.01f;
        blit->render(*device);
        glFinish();
    }

    void copy() { yardstick->run(); }
};

Setup& setup() {
    static Setup instance;
    return instance;
}

void CompositeFrame(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no GL context or the composite did not build");
        return;
    }
    for (auto _ : state) setup().frame();
}
BENCHMARK(CompositeFrame)->Unit(benchmark::kMillisecond);

void CopyYardstick(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no GL context or the composite did not build");
        return;
    }
    for (auto _ : state) setup().copy();
}
BENCHMARK(CopyYardstick)->Unit(benchmark::kMillisecond);

double secondsPer(void (Setup::*step)(), int32_t repeats) {
    (setup().*step)();
    auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < repeats; ++i) (setup().*step)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

// Runs this program again under the no-op driver and lets it print the CPU figure.
void measureUnderNoopDriver(const char* self) {
    pid_t child = fork();
    if (child == 0) {
        setenv("GALLIUM_NOOP", "1", 1);
        execl("/proc/self/exe", self, "--cpu-only", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--cpu-only") == 0) {
        if (!setup().ok) return 1;
        std::printf("composite frame, CPU only (GALLIUM_NOOP=1) at %d x %d: %.1f us\n", Width, Height,
                    secondsPer(&Setup::frame, 500) * 1e6);
        return 0;
    }
    std::fflush(stdout);
    if (!std::getenv("GALLIUM_NOOP")) measureUnderNoopDriver(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (setup().ok) {
        double frame = secondsPer(&Setup::frame, 10);
        double copy = secondsPer(&Setup::copy, 10);
        std::printf("composite frame / full-screen copy at %d x %d: %.1f (%.2f ms / %.2f ms)\n", Width, Height,
                    frame / copy, frame * 1e3, copy * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
