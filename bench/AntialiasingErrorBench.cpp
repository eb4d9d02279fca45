// How much the composite's antialiasing brings frames closer to what an ideal renderer would show.
// At ten beats spread over the show it renders the frame with antialiasing, the same frame without
// it, and a reference: the same beat at four times the size each way, without antialiasing, shrunk
// with a 4x4 box filter. The film grain is off in all three (it would swamp the comparison). Prints,
// per beat and over all, the mean absolute error against the reference on the pixels within 2 pixels
// of an edge of the reference (tools/capture/EdgeError.h) and how much lower it is with antialiasing.
//
//   AntialiasingErrorBench [--size 640x400] [--factor 4] [--beats B1,B2,...] [--save FOLDER] [--ssaa N]
//                          [--same-picture]
//
// --ssaa N adds a column for the frame rendered at N times the size and shrunk (N x N supersampling
// without antialiasing): how far the cheapest honest antialiasing could go, and how much of the
// error is no aliasing at all but effects whose size depends on the resolution.
// --same-picture renders the reference with `selvara-capture --supersampled FACTOR`: its glow, blurs
// and occlusion are made at the frame's size, so that they span on the shrunk reference what they span
// on the frame (rendered at the large size as they are, a blur of a fixed number of texels is FACTOR
// times narrower there: a different picture, not a finer one). Sizes the parts' own shaders keep in
// pixels (spark floors, pushed-out shells) still differ.
// --save writes each beat's three frames (the reference shrunk) to FOLDER as PNG files, for looking.
//
// Needs a display (xvfb-run) and data/ beside the build.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "BenchArguments.h"
#include "EdgeError.h"
#include "PngFrameWriter.h"
#include "demo/PartTable.h"
#include "demo/Selvara.h"

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

constexpr int32_t EdgeRadius = 2;
constexpr int32_t EdgeStep = 16;

const char* partName(double beat) {
    for (const selvara::PartInfo& part : selvara::PartTable)
        if (beat >= part.startBeat && beat < part.endBeat) return part.name;
    return "-";
}

}  // namespace

int main(int argc, char** argv) {
    int32_t width = 640, height = 400, factor = 4;
    std::string saveFolder;
    int32_t ssaa = 0;
    bool samePicture = false;
    std::vector<double> beats = {30.7, 92.1, 153.5, 214.9, 276.3, 337.7, 399.1, 460.5, 521.9, 583.3};
    const bool parsed = selvara::bench::parseArguments(
        argc, argv,
        {{"--size", [&](const char* v) { return selvara::bench::parseSize(v, width, height); }},
         {"--factor", [&](const char* v) { return factor = std::atoi(v), true; }},
         {"--beats", [&](const char* v) { return beats = selvara::bench::parseList(v), true; }},
         {"--ssaa", [&](const char* v) { return ssaa = std::atoi(v), true; }},
         {"--save", [&](const char* v) { return saveFolder = v, true; }},
         selvara::bench::flag("--same-picture", [&] { samePicture = true; })});
    if (!parsed) {
        std::fprintf(stderr, "usage: %s [--size WxH] [--factor N] [--beats B1,B2,...] [--save FOLDER] [--ssaa N] [--same-picture]\n", argv[0]);
        return 2;
    }
    if (ssaa < 0 || ssaa * width > 8192 || ssaa * height > 8192 || width < 16 || height < 16 || factor < 1 || width * factor > 8192 || height * factor > 8192 || beats.empty()) {
        std::fprintf(stderr, "AntialiasingErrorBench: bad size, factor or beats\n");
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The capture beside this build's benchmarks renders every frame, one process per kind.
    const std::string capture = selvara::Selvara::resolveDataPath("../selvara-capture");
    const std::string scratch = "/tmp/selvara-aa-error-" + std::to_string(getpid());
    Frames large, smoothed, rough, supersampled;
    for (const auto& [frames, name, size, without] :
         {std::tuple{&large, "reference", factor, "grain,antialiasing"}, std::tuple{&smoothed, "aa", 1, "grain"},
          std::tuple{&rough, "plain", 1, "grain,antialiasing"},
          std::tuple{&supersampled, "ssaa", ssaa, "grain,antialiasing"}}) {
        if (size == 0) continue;
        std::vector<std::string> arguments = {"--without", without};
        if (samePicture && frames == &large) arguments.insert(arguments.end(), {"--supersampled", std::to_string(size)});
        const std::string problem = selvara::captureBeats(capture, arguments, scratch + "/" + name, beats,
                                                          width * size, height * size, *frames);
        if (!problem.empty()) {
            std::fprintf(stderr, "AntialiasingErrorBench: %s\n", problem.c_str());
            return 1;
        }
    }
    std::filesystem::remove_all(scratch);

    std::printf("error near the edges of a %dx%d-supersampled reference%s at %d x %d (mean absolute, levels)\n",
                factor, factor, samePicture ? " (effect images at the frame's size)" : "", width, height);
    std::printf("%8s %-12s %10s %12s %12s %10s", "beat", "part", "pixels", "without AA", "with AA", "lower by");
    if (ssaa) std::printf(" %8s %d x %d %10s", "", ssaa, ssaa, "lower by");
    std::printf("\n");
    double sumSsaa = 0.0;
    double sumOff = 0.0, sumOn = 0.0;
    int64_t pixels = 0;
    for (size_t i = 0; i < beats.size(); ++i) {
        const std::vector<uint8_t> reference = selvara::boxShrink(large[i], width * factor, height * factor, factor);
        const std::vector<uint8_t> mask = selvara::edgeNeighbourhood(reference, width, height, EdgeRadius, EdgeStep);
        const selvara::EdgeError off = selvara::edgeError(rough[i], reference, mask);
        const selvara::EdgeError on = selvara::edgeError(smoothed[i], reference, mask);
        if (!saveFolder.empty()) {
            char stem[64];
            std::snprintf(stem, sizeof stem, "/beat-%05.1f-", beats[i]);
            const std::pair<const char*, const std::vector<uint8_t>*> pictures[] = {
                {"reference", &reference}, {"aa", &smoothed[i]}, {"plain", &rough[i]}};
            for (const auto& [name, rgb] : pictures) {
                const std::string problem = selvara::PngFrameWriter::writeFile(saveFolder + stem + name + ".png", *rgb,
                                                                              width, height, selvara::PngEffort::Small);
                if (!problem.empty()) std::fprintf(stderr, "AntialiasingErrorBench: %s\n", problem.c_str());
            }
        }
        std::printf("%8.1f %-12s %10lld %12.3f %12.3f %9.1f%%", beats[i], partName(beats[i]),
                    static_cast<long long>(off.pixels), off.meanAbsolute, on.meanAbsolute,
                    off.meanAbsolute > 0.0 ? 100.0 * (1.0 - on.meanAbsolute / off.meanAbsolute) : 0.0);
        if (ssaa) {
            const selvara::EdgeError fine = selvara::edgeError(
                selvara::boxShrink(supersampled[i], width * ssaa, height * ssaa, ssaa), reference, mask);
            std::printf(" %14.3f %9.1f%%", fine.meanAbsolute,
                        off.meanAbsolute > 0.0 ? 100.0 * (1.0 - fine.meanAbsolute / off.meanAbsolute) : 0.0);
            sumSsaa += fine.meanAbsolute * double(fine.pixels);
        }
        std::printf("\n");
        sumOff += off.meanAbsolute * double(off.pixels);
        sumOn += on.meanAbsolute * double(on.pixels);
        pixels += off.pixels;
    }
    if (pixels > 0) {
        const double off = sumOff / double(pixels), on = sumOn / double(pixels);
        std::printf("%8s %-12s %10lld %12.3f %12.3f %9.1f%%", "all", "", static_cast<long long>(pixels), off, on,
                    off > 0.0 ? 100.0 * (1.0 - on / off) : 0.0);
        if (ssaa) std::printf(" %14.3f %9.1f%%", sumSsaa / double(pixels), 100.0 * (1.0 - sumSsaa / double(pixels) / off));
        std::printf("\n");
    }
    return 0;
}
