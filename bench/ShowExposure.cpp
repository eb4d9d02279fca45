// How the whole show is exposed: renders it every quarter beat at a small size (160x100 unless told
// otherwise) through the capture's offscreen path and prints, per part, the share of frames with more
// than 3 % and more than 10 % clipped pixels (all three channels at 250 or more), the worst frame, and
// the near-black frames (mean luma below 0.03) between beat 2 and beat 610, where the show is not
// fading in or out. The figures follow the content: run it after changing a camera, a light or an
// envelope to see what the change did to the whole show.
//
//   ShowExposure [--size WxH] [--step BEATS] [--from BEAT] [--to BEAT] [--frames]
//
// --frames also prints one line per frame (beat, clipped share, mean luma) for finding a bad stretch.
// Needs a display (xvfb-run -a) and data/ beside the build; the software renderer takes a few minutes
// for the whole show, so run it niced on a shared machine.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchArguments.h"
#include "OffscreenShow.h"
#include "demo/PartTable.h"

namespace {

constexpr int ClipLevel = 250;
constexpr double ClippedSome = 0.03;
constexpr double ClippedMuch = 0.10;
constexpr double NearBlack = 0.03;
constexpr double QuietFrom = 2.0;
constexpr double QuietTo = 610.0;

struct Frame {
    double beat;
    double clipped;  // share of pixels with every channel at ClipLevel or more
    double luma;     // mean Rec. 709 luma of the encoded picture, 0 to 1
};

Frame measure(double beat, const std::vector<uint8_t>& rgb) {
    const size_t pixels = rgb.size() / 3;
    size_t clipped = 0;
    double luma = 0.0;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        if (r >= ClipLevel && g >= ClipLevel && b >= ClipLevel) ++clipped;
        luma += 0.2126 * r + 0.7152 * g + 0.0722 * b;
    }
    return {beat, double(clipped) / double(pixels), luma / (255.0 * double(pixels))};
}

struct Tally {
    explicit Tally(const char* partName) : name(partName) {}
    const char* name;
    int frames = 0;
    int some = 0;
    int much = 0;
    Frame worst{0.0, -1.0, 0.0};
    std::vector<double> dark;

    void add(const Frame& f) {
        ++frames;
        if (f.clipped > ClippedSome) ++some;
        if (f.clipped > ClippedMuch) ++much;
        if (f.clipped > worst.clipped) worst = f;
        if (f.luma < NearBlack && f.beat >= QuietFrom && f.beat <= QuietTo) dark.push_back(f.beat);
    }
    void print() const {
        if (frames == 0) return;
        std::string beats;
        for (size_t i = 0; i < dark.size(); ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%s%g", i ? " " : "", dark[i]);
            beats += text;
        }
        std::printf("%-12s %6d %8.1f %% %7d %8.1f %% at %-8g %4zu  %s\n", name, frames, 100.0 * some / frames, much,
                    100.0 * worst.clipped, worst.beat, dark.size(), beats.c_str());
    }
};

int usage() {
    std::fprintf(stderr, "usage: ShowExposure [--size WxH] [--step BEATS] [--from BEAT] [--to BEAT] [--frames]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 160, height = 100;
    double step = 0.25, from = 0.0, to = selvara::ShowLastBeat;
    bool perFrame = false;
    const bool parsed = selvara::bench::parseArguments(
        argc, argv,
        {selvara::bench::flag("--frames", [&] { perFrame = true; }),
         {"--size", [&](const char* v) { return selvara::bench::parseSize(v, width, height, 8, INT32_MAX); }},
         {"--step", [&](const char* v) { return step = std::atof(v), step > 0.0; }},
         {"--from", [&](const char* v) { return from = std::atof(v), true; }},
         {"--to", [&](const char* v) { return to = std::atof(v), true; }}});
    if (!parsed) return usage();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The show reads "data/..." from the executable's directory.
    if (chdir(selvara::Selvara::resolveDataPath("").c_str()) != 0) return 1;
    selvara::OffscreenShow show(width, height);
    if (!show.open()) {
        std::fprintf(stderr, "ShowExposure: %s\n", show.error().c_str());
        return 1;
    }

    std::vector<Tally> parts;
    for (const selvara::PartInfo& info : selvara::PartTable) parts.emplace_back(info.name);
    Tally whole("whole show");
    std::vector<uint8_t> rgb;
    const float frameTime = static_cast<float>(step * 60.0 / selvara::ShowTempo);
    for (int64_t n = 0;; ++n) {
        const double beat = from + double(n) * step;
        if (beat >= to) break;
        if (!show.render(static_cast<float>(beat), frameTime)) continue;
        show.readFrame(rgb);
        const Frame f = measure(beat, rgb);
        if (perFrame) std::printf("frame %8.2f %6.2f %% %6.3f\n", f.beat, 100.0 * f.clipped, f.luma);
        for (size_t p = 0; p < parts.size(); ++p)
            if (beat >= selvara::PartTable[p].startBeat && beat < selvara::PartTable[p].endBeat) parts[p].add(f);
        whole.add(f);
    }
    std::printf("%dx%d every %g beats; clipped: all three channels >= %d; near black: mean luma < %g, beats %g-%g\n",
                width, height, step, ClipLevel, NearBlack, QuietFrom, QuietTo);
    std::printf("%-12s %6s %10s %7s %19s %5s\n", "part", "frames", ">3 %", ">10 %", "worst", "dark");
    for (const Tally& t : parts) t.print();
    whole.print();
    return 0;
}
