// What one captured frame costs the processor: the show's per-frame path at the capture's default
// size, the read-back and the PNG encoding. Mesa's no-op driver (GALLIUM_NOOP=1, set here unless the
// caller chose otherwise) throws the GPU work away, so what is measured is the show's own work per
// frame plus the driver's command handling. Needs a display (xvfb-run) and data/ beside the build.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FrameSchedule.h"
#include "OffscreenShow.h"
#include "PngFrameWriter.h"
#include "demo/Timeline.h"

namespace {

using selvara::OffscreenShow;

OffscreenShow& show() {
    static OffscreenShow* instance = [] {
        auto* opened = new OffscreenShow(selvara::CaptureOptions::DefaultWidth, selvara::CaptureOptions::DefaultHeight);
        if (!opened->open()) {
            std::fprintf(stderr, "CaptureBench: %s\n", opened->error().c_str());
            std::exit(1);
        }
        return opened;
    }();
    return *instance;
}

// Frames at 30 frames per second through the beats the registered parts own, over and over (the
// whole show when none is registered yet), so that every frame measured draws something.
struct ShowClock {
    int64_t frame = 0;
    static bool owned(double beat) {
        const auto& parts = selvara::registeredParts();
        if (parts.empty()) return true;
        for (const selvara::PartEntry& entry : parts)
            if (entry.startBeat <= beat && beat < entry.endBeat) return true;
        return false;
    }
    float beat() {
        for (;;) {
            const double beat = static_cast<double>(frame++) * 140.0 / 60.0 / 30.0;
            if (beat >= selvara::Selvara::LastBeat) frame = 0;
            else if (owned(beat)) return static_cast<float>(beat);
        }
    }
};

void BM_RenderFrame(benchmark::State& state) {
    OffscreenShow& s = show();
    ShowClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(s.render(clock.beat(), 1.0f / 30.0f));
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_RenderAndReadFrame(benchmark::State& state) {
    OffscreenShow& s = show();
    ShowClock clock;
    std::vector<uint8_t> rgb(static_cast<size_t>(s.width()) * s.height() * 3);
    for (auto _ : state) {
        s.render(clock.beat(), 1.0f / 30.0f);
        s.readFrame(rgb);
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_RenderAndReadFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_CaptureFrameToPng(benchmark::State& state) {
    OffscreenShow& s = show();
    ShowClock clock;
    std::vector<uint8_t> rgb(static_cast<size_t>(s.width()) * s.height() * 3);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        s.render(clock.beat(), 1.0f / 30.0f);
        s.readFrame(rgb);
        selvara::PngFrameWriter::encode(sink, rgb, s.width(), s.height());
    }
    std::fclose(sink);
}
BENCHMARK(BM_CaptureFrameToPng)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("GALLIUM_NOOP", "1", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The show reads "data/..." from the executable's directory.
    if (chdir(selvara::Selvara::resolveDataPath("").c_str()) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
