// Where a frame's time goes, part by part. Renders chosen beats of every registered part through the
// show's own per-frame path at the capture's size and prints, per part, what each pass costs: the
// G-buffer, each light type's pass, the light particles, what a part draws after the lights, each
// post engine, the composite, the read-back and the PNG encoding; in milliseconds and in full-screen
// copies of the same size (bench/FullScreenCopy.h) measured in the same run, between the part's own
// frames, so that a shared machine's changing load weighs on both alike. "other" is the rest of
// the frame: the part's update, the clears and the show's own work between passes.
//
// Passes are bracketed with glFinish by default, which charges each pass exactly the work the driver
// did for it. `--method queries` uses GL_TIME_ELAPSED timer queries instead, which leave the pipeline
// running between passes; on a GPU they are the better measure, but llvmpipe rasterises at flush time
// and charges deferred drawing to whichever query is open then (measured there, sprites drawn after
// the lights were charged to the directional light), so on a software renderer use the default.
//
//   PassCostBench [--size 640x400] [--beats N] [--repeats N] [--method finish|queries] [--part NAME]
//                 [--without NAME,...]
//
// --part (repeatable) measures only the named parts; --without renders with the named effects off
// (the names of selvara-capture --without), so that a table with and one without shows an effect's
// share of each pass.
//
// Under Mesa's no-op driver (GALLIUM_NOOP=1) the GPU's work costs nothing, so the table would say
// nothing; instead the benchmark renders every frame of each part at 30 frames per second, as a
// whole-show capture does, and prints per part the median, the 99th percentile and the worst time of
// one frame, the beat of the worst and the time of the part's first frame: the show's own work per
// frame and the GL calls it makes.
//
// Needs a display (xvfb-run) and data/ beside the build.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchArguments.h"
#include "CaptureOptions.h"
#include "FullScreenCopy.h"
#include "OffscreenShow.h"
#include "PngFrameWriter.h"
#include "demo/Timeline.h"
#include "engine/core/HeapRetention.h"
#include "engine/gpu/GL.h"
#include "render/PassProfiler.h"

namespace {

using selvara::RenderPass;
using Clock = std::chrono::steady_clock;

constexpr int32_t PassCount = int32_t(RenderPass::Count);

const char* const passNames[PassCount] = {
    "G-buffer",        "light: directional", "light: point",  "light: spot",      "light: area",
    "light: linear",   "light: cube",        "light: ambient", "light: projective", "light particles",
    "after lights",    "post: dof blur",     "post: motion blur", "post: radial blur", "post: glow",
    "post: light streaks", "post: ssao",     "composite",
    "antialiasing",
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Seconds per pass, summed over the frames of one part.
using PassTimes = std::array<double, PassCount>;

// glFinish before and after each pass: the pass's own work, whatever the driver defers.
class FinishProfiler : public selvara::PassProfiler {
public:
    PassTimes* times = nullptr;
    void begin(RenderPass) override {
        glFinish();
        start = Clock::now();
    }
    void end(RenderPass pass) override {
        glFinish();
        (*times)[size_t(pass)] += secondsSince(start);
    }

private:
    Clock::time_point start;
};

// One GL_TIME_ELAPSED query per pass; results are collected after the frame.
class QueryProfiler : public selvara::PassProfiler {
public:
    PassTimes* times = nullptr;
    QueryProfiler() { glGenQueries(PassCount, queries.data()); }
    ~QueryProfiler() override { glDeleteQueries(PassCount, queries.data()); }
    void begin(RenderPass pass) override {
        glBeginQuery(GL_TIME_ELAPSED, queries[size_t(pass)]);
        used[size_t(pass)] = true;
    }
    void end(RenderPass) override { glEndQuery(GL_TIME_ELAPSED); }
    void collect() {
        for (int32_t p = 0; p < PassCount; ++p) {
            if (!used[size_t(p)]) continue;
            GLuint64 nanoseconds = 0;
            glGetQueryObjectui64v(queries[size_t(p)], GL_QUERY_RESULT, &nanoseconds);
            (*times)[size_t(p)] += double(nanoseconds) * 1e-9;
            used[size_t(p)] = false;
        }
    }

private:
    std::array<GLuint, PassCount> queries{};
    std::array<bool, PassCount> used{};
};

struct PartCost {
    std::string name;
    PassTimes passes{};
    double frame = 0.0;
    double readBack = 0.0;
    double encode = 0.0;
    int32_t frames = 0;
    // Seconds of one full-screen copy, summed over the frames: measured after each.
    double copy = 0.0;
};

// Every frame of each part at 30 frames per second; median and worst of the frame times per part.
int measureEngineCpu(selvara::OffscreenShow& show, const std::vector<std::string>& onlyParts) {
    constexpr float Fps = 30.0f;
    std::printf("engine CPU per frame under GALLIUM_NOOP=1, every frame at %.0f frames per second\n", double(Fps));
    std::printf("%-12s %8s %10s %10s %10s %11s %9s\n", "part", "frames", "median ms", "99% ms", "worst ms", "worst beat",
                "first ms");
    std::vector<double> times;
    for (const selvara::PartEntry& entry : selvara::registeredParts()) {
        if (!onlyParts.empty() && std::find(onlyParts.begin(), onlyParts.end(), entry.name) == onlyParts.end()) continue;
        const float beatsPerFrame = float(selvara::ShowTempo) / 60.0f / Fps;
        const int32_t frames = int32_t((entry.endBeat - entry.startBeat) / beatsPerFrame);
        times.assign(size_t(frames), 0.0);
        // Every frame counts, the part's first one included: whatever a part makes or touches late
        // shows there, as it would in the show.
        for (int32_t f = 0; f < frames; ++f) {
            const auto start = Clock::now();
            show.render(entry.startBeat + float(f) * beatsPerFrame, 1.0f / Fps);
            times[size_t(f)] = secondsSince(start);
        }
        if (times.empty()) continue;
        const auto worst = std::max_element(times.begin(), times.end());
        const float worstBeat = entry.startBeat + float(worst - times.begin()) * beatsPerFrame;
        const double worstMs = *worst * 1e3;
        const double firstMs = times.front() * 1e3;
        std::sort(times.begin(), times.end());
        std::printf("%-12s %8d %10.3f %10.3f %10.3f %11.2f %9.3f\n", entry.name.c_str(), frames,
                    times[times.size() / 2] * 1e3, times[times.size() * 99 / 100] * 1e3, worstMs, double(worstBeat),
                    firstMs);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    greyfern::retainFreedHeap();
    int32_t width = selvara::CaptureOptions::DefaultWidth;
    int32_t height = selvara::CaptureOptions::DefaultHeight;
    int32_t beatsPerPart = 3;
    int32_t repeats = 3;
    bool queries = false;
    std::vector<std::string> onlyParts;
    selvara::EffectSwitches effects;
    const bool parsed = selvara::bench::parseArguments(
        argc, argv,
        {{"--size", [&](const char* v) { return selvara::bench::parseSize(v, width, height); }},
         {"--beats", [&](const char* v) { return beatsPerPart = std::clamp(std::atoi(v), 1, 100), true; }},
         {"--repeats", [&](const char* v) { return repeats = std::clamp(std::atoi(v), 1, 100), true; }},
         {"--method", [&](const char* v) { return queries = std::strcmp(v, "queries") == 0, true; }},
         {"--part", [&](const char* v) { return onlyParts.push_back(v), true; }},
         {"--without", [&](const char* v) { return effects.turnOff(v).empty(); }}});
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: %s [--size WxH] [--beats N] [--repeats N] [--method finish|queries] [--part NAME]\n"
                     "       [--without NAME,...]\n",
                     argv[0]);
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* noop = std::getenv("GALLIUM_NOOP");
    const bool engineCpu = noop && std::strcmp(noop, "1") == 0;
    // The no-op driver's threaded context (Mesa 22.3) crashes in a buffer write when its own thread
    // runs on another core; without it the driver's little work is done, and timed, on this thread.
    if (engineCpu) setenv("GALLIUM_THREAD", "0", 0);
    // The show reads "data/..." from the executable's directory.
    if (chdir(selvara::Selvara::resolveDataPath("").c_str()) != 0) return 1;

    selvara::OffscreenShow show(width, height);
    show.setEffects(effects);
    if (!show.open()) {
        std::fprintf(stderr, "PassCostBench: %s\n", show.error().c_str());
        return 1;
    }
    if (engineCpu) return measureEngineCpu(show, onlyParts);

    selvara::bench::FullScreenCopy yardstick(width, height);
    if (!yardstick.ok()) {
        std::fprintf(stderr, "PassCostBench: the full-screen copy could not be built\n");
        return 1;
    }
    const double copyBefore = yardstick.seconds();

    FinishProfiler finish;
    QueryProfiler* query = queries ? new QueryProfiler : nullptr;
    std::vector<PartCost> costs;
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (const selvara::PartEntry& entry : selvara::registeredParts()) {
        if (!onlyParts.empty() && std::find(onlyParts.begin(), onlyParts.end(), entry.name) == onlyParts.end()) continue;
        PartCost cost;
        cost.name = entry.name;
        finish.times = &cost.passes;
        if (query) query->times = &cost.passes;
        for (int32_t b = 0; b < beatsPerPart; ++b) {
            const float beat = entry.startBeat + (entry.endBeat - entry.startBeat) * (float(b) + 0.5f) / float(beatsPerPart);
            // The first frame at a beat compiles what the driver has not seen yet; it is not counted.
            selvara::PassProfiler::active = nullptr;
            show.render(beat, 1.0f / 30.0f);
            glFinish();
            for (int32_t r = 0; r < repeats; ++r) {
                selvara::PassProfiler::active = query ? static_cast<selvara::PassProfiler*>(query) : &finish;
                auto start = Clock::now();
                show.render(beat, 1.0f / 30.0f);
                glFinish();
                cost.frame += secondsSince(start);
                selvara::PassProfiler::active = nullptr;
                if (query) query->collect();
                start = Clock::now();
                show.readFrame(rgb);
                cost.readBack += secondsSince(start);
                start = Clock::now();
                selvara::PngFrameWriter::encode(sink, rgb, width, height);
                cost.encode += secondsSince(start);
                cost.copy += yardstick.seconds(5);
                ++cost.frames;
            }
        }
        costs.push_back(cost);
    }
    std::fclose(sink);
    delete query;
    const double copy = (copyBefore + yardstick.seconds()) * 0.5;

    std::printf("per-pass cost at %d x %d, %s, %d beats x %d frames per part; one full-screen copy = %.3f ms (run)\n",
                width, height, queries ? "GL_TIME_ELAPSED queries" : "glFinish brackets", beatsPerPart, repeats, copy * 1e3);
    std::printf("%-20s", "pass (ms / copies)");
    for (const PartCost& cost : costs) std::printf(" | %18s", cost.name.c_str());
    std::printf("\n");
    auto row = [&](const char* name, auto secondsOf) {
        bool any = false;
        for (const PartCost& cost : costs) any = any || secondsOf(cost) > 0.0;
        if (!any) return;
        std::printf("%-20s", name);
        for (const PartCost& cost : costs) {
            const double ms = cost.frames ? secondsOf(cost) / cost.frames * 1e3 : 0.0;
            const double partCopy = cost.frames ? cost.copy / cost.frames : copy;
            if (ms > 0.0) std::printf(" | %8.2f %8.1fx", ms, ms / (partCopy * 1e3));
            else std::printf(" | %18s", "-");
        }
        std::printf("\n");
    };
    for (int32_t p = 0; p < PassCount; ++p) row(passNames[p], [p](const PartCost& c) { return c.passes[size_t(p)]; });
    row("other", [](const PartCost& c) {
        double passes = 0.0;
        for (double t : c.passes) passes += t;
        return std::max(c.frame - passes, 0.0);
    });
    row("frame (render)", [](const PartCost& c) { return c.frame; });
    row("read-back", [](const PartCost& c) { return c.readBack; });
    row("PNG encoding", [](const PartCost& c) { return c.encode; });
    row("copy (yardstick)", [](const PartCost& c) { return c.copy; });
    return 0;
}
