// Per-frame costs of the effects: a worm rebuilt at the spike room's size (512 rings of 8 sides) and
// a particle upload of 2048 records. The GL cases need a display (run under xvfb-run on a headless
// machine); without one they are skipped and only the CPU generation is measured.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/ParticleSystem.h"
#include "effects/Worm.h"
#include "engine/gpu/GL.h"

namespace {

using greyfern::Vector3;

struct Corkscrew : selvara::WormFunctor {
    Vector3 evaluate(float t) override { return {std::cos(t) * 4.0f, t * 0.3f, std::sin(t * 1.3f) * 4.0f}; }
};

// A hidden window with a 3.3 core context, made once; null when none can be had.
SDL_Window* glWindow() {
    static SDL_Window* window = [] () -> SDL_Window* {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_Window* w = SDL_CreateWindow("Greyfern bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!w || !SDL_GL_CreateContext(w)) return nullptr;
        glewExperimental = GL_TRUE;
        glewInit();
        while (glGetError() != GL_NO_ERROR) {
        }
        return w;
    }();
    return window;
}

std::unique_ptr<selvara::Worm> spikeRoomWorm() {
    auto worm = std::make_unique<selvara::Worm>();
    worm->path = std::make_unique<Corkscrew>();
    worm->segmentsPerUnit = 8;
    worm->setShape(1, 1, 0, 2, 2, 2, 0.3f);
    return worm;
}

void wormGenerate(benchmark::State& state) {
    auto worm = spikeRoomWorm();
    worm->prepare(64.0f);
    std::vector<selvara::GeneratedVertex> vertices(worm->vertexCapacity());
    std::vector<uint16_t> indices(worm->indexCapacity());
    float head = 100.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(worm->generate(head, 64.0f, vertices.data(), indices.data()));
        head += 0.01f;
    }
    state.counters["rings"] = float(worm->ringCount(64.0f));
}
BENCHMARK(wormGenerate)->Unit(benchmark::kMicrosecond);

void wormUpdate(benchmark::State& state) {
    if (!glWindow()) {
        state.SkipWithError("no GL context");
        return;
    }
    greyfern::Ref<selvara::Worm> worm(spikeRoomWorm().release());
    worm->init(64.0f);
    float head = 100.0f;
    for (auto _ : state) {
        worm->update(head, 64.0f);
        head += 0.01f;
    }
    glFinish();
}
BENCHMARK(wormUpdate)->Unit(benchmark::kMicrosecond);

void particleUpload(benchmark::State& state) {
    if (!glWindow()) {
        state.SkipWithError("no GL context");
        return;
    }
    greyfern::Ref<selvara::ParticleSystem> particles(new selvara::ParticleSystem);
    particles->create(2048);
    float phase = 0.0f;
    for (auto _ : state) {
        // The records change every frame; only the upload is measured.
        particles->particles[size_t(phase * 100) % 2048].values[0] = phase;
        particles->upload();
        phase += 0.01f;
    }
    glFinish();
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 48);
}
BENCHMARK(particleUpload)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
