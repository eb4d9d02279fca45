// What a rehearsal's reload costs between two frames: one program rebuilt from its stages and
// includes (compile, link, reflect, carry-over), one part loaded again from its data and scene files
// and put in the place of the old one, one texture decoded and taken over. The show is loaded once,
// offscreen at the capture's default size; each iteration reloads from unchanged files, with Mesa's
// shader cache off (unless the caller chose) so that every compile is a real one. A software driver
// compiles a program's machine code at its first draw, so the shader is also timed with the frame
// after it, beside the frame alone. Needs a display (xvfb-run) and data/ beside the build.
#include <benchmark/benchmark.h>
#include <SDL2/SDL.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "CaptureOptions.h"
#include "OffscreenShow.h"
#include "demo/LiveReload.h"

namespace {

selvara::OffscreenShow* show = nullptr;
// A Churchbells beat, where the reloaded program, part and texture are all on screen.
constexpr float Beat = 170.0f;

selvara::LiveReload& reloads() {
    static selvara::LiveReload* instance = [] {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        // The show names its files "data/..." from beside its executable, as a rehearsal does.
        if (char* base = SDL_GetBasePath()) {
            if (chdir(base) != 0) std::perror("LiveReloadBench");
            SDL_free(base);
        }
        show = new selvara::OffscreenShow(selvara::CaptureOptions::DefaultWidth,
                                                selvara::CaptureOptions::DefaultHeight);
        if (!show->open()) {
            std::fprintf(stderr, "LiveReloadBench: %s\n", show->error().c_str());
            std::exit(1);
        }
        // The driver's first frames compile every program's machine code.
        for (int i = 0; i < 3; ++i) show->render(Beat, 0.0f);
        auto* live = new selvara::LiveReload();
        live->tell = false;
        return live;
    }();
    return *instance;
}

void reload(benchmark::State& state, const char* path, bool withFrame = false) {
    selvara::LiveReload& live = reloads();
    for (auto _ : state) {
        if (!live.reloadFile(path) || live.lastFailed()) {
            state.SkipWithError(live.lastResult().c_str());
            return;
        }
        if (withFrame) show->render(Beat, 0.0f);
    }
}

void BM_FrameAlone(benchmark::State& state) {
    reloads();
    for (auto _ : state) show->render(Beat, 0.0f);
}
BENCHMARK(BM_FrameAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReloadShader(benchmark::State& state) { reload(state, "data/shaders/deferred/geometry_dot3.fs"); }
BENCHMARK(BM_ReloadShader)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReloadShaderAndFrame(benchmark::State& state) {
    reload(state, "data/shaders/deferred/geometry_dot3.fs", true);
}
BENCHMARK(BM_ReloadShaderAndFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReloadShaderInclude(benchmark::State& state) { reload(state, "data/shaders/include/post_lut.glsl"); }
BENCHMARK(BM_ReloadShaderInclude)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReloadPart(benchmark::State& state) { reload(state, "data/Churchbells.dat"); }
BENCHMARK(BM_ReloadPart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReloadTexture(benchmark::State& state) { reload(state, "data/textures/metal2-diff.jpg"); }
BENCHMARK(BM_ReloadTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
