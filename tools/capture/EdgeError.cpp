/*
 * Renders beats in a child capture process and scores how closely a frame matches a reference near
 * that reference's edges. Pictures travel as tightly packed RGB vectors: captureBeats fills them
 * from PNG files, boxShrink reduces a larger rendering to the frame's size, edgeNeighbourhood
 * turns the shrunk reference into a mask, and edgeError averages the differences under that mask.
 * The functions keep no state between calls, so the caller must pass on pictures of matching size.
 */
#include "EdgeError.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CaptureOptions.h"
#include "FrameSchedule.h"
#include "demo/OptionText.h"
#include "engine/resources/PNGLoader.h"

extern char** environ;

namespace selvara {

std::vector<uint8_t> boxShrink(const std::vector<uint8_t>& rgb, int32_t width, int32_t height, int32_t factor) {
    const int32_t w = width / factor, h = height / factor;
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
    const int32_t area = factor * factor;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                int32_t sum = 0;
                for (int32_t dy = 0; dy < factor; ++dy) {
                    const uint8_t* row = rgb.data() + (size_t(y * factor + dy) * size_t(width) + size_t(x * factor)) * 3;
                    for (int32_t dx = 0; dx < factor; ++dx) sum += row[dx * 3 + c];
                }
                // Adding half the area before the integer division rounds to nearest, halves
                // upwards: with factor 2, a sum of 10 gives (10 + 2) / 4 = 3 for a mean of 2.5.
                out[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = uint8_t((sum + area / 2) / area);
            }
    return out;
}

std::vector<uint8_t> edgeNeighbourhood(const std::vector<uint8_t>& rgb, int32_t width, int32_t height, int32_t radius,
                                       int32_t step) {
    std::vector<int32_t> luma(size_t(width) * size_t(height));
    // The weights add up to 1000, so luma stays within 0 to 255; pure red gives (299 * 255 + 500)
    // / 1000 = 76.
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = (299 * rgb[i * 3] + 587 * rgb[i * 3 + 1] + 114 * rgb[i * 3 + 2] + 500) / 1000;
    std::vector<uint8_t> edge(luma.size(), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            // Looking only right and down visits each neighbouring pair once, and the bounds check
            // keeps a row's last pixel from being compared with the next row's first.
            if (x + 1 < width && std::abs(luma[i] - luma[i + 1]) >= step) edge[i] = edge[i + 1] = 1;
            if (y + 1 < height && std::abs(luma[i] - luma[i + size_t(width)]) >= step) edge[i] = edge[i + size_t(width)] = 1;
        }
    // The spread needs a second mask: marks added to `edge` itself would be taken for edges later
    // in the scan and spread again, beyond `radius`.
    std::vector<uint8_t> near(luma.size(), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (!edge[size_t(y) * size_t(width) + size_t(x)]) continue;
            for (int32_t ny = std::max(0, y - radius); ny <= std::min(height - 1, y + radius); ++ny)
                for (int32_t nx = std::max(0, x - radius); nx <= std::min(width - 1, x + radius); ++nx)
                    near[size_t(ny) * size_t(width) + size_t(nx)] = 1;
        }
    return near;
}

EdgeError edgeError(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& reference,
                    const std::vector<uint8_t>& mask) {
    EdgeError error;
    int64_t sum = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (!mask[i]) continue;
        for (size_t c = 0; c < 3; ++c) sum += std::abs(int32_t(frame[i * 3 + c]) - int32_t(reference[i * 3 + c]));
        ++error.pixels;
    }
    // Three differences were summed per pixel, so one masked pixel off by 3, 0 and 6 gives 9 / 3 =
    // 3.0. An empty mask skips the division.
    if (error.pixels > 0) error.meanAbsolute = double(sum) / double(error.pixels * 3);
    return error;
}

std::string captureBeats(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, const std::vector<double>& beats, int32_t width, int32_t height,
                         std::vector<std::vector<uint8_t>>& frames) {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    std::string beatList;
    for (double beat : beats) beatList += (beatList.empty() ? "" : ",") + formatBeat(beat);
    std::vector<std::string> words = {program, "--beats", beatList, "--size",
                                      std::to_string(width) + "x" + std::to_string(height), "--out", folder};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of `words`, so `words` must not change between here and the
    // spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    int status = -1;
    // posix_spawn does not search PATH, so `program` has to be a path. The child's error output is
    // discarded, which leaves its exit status as the sign of failure.
    const bool spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return "cannot run " + program;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return program + " failed on the beats " + beatList;

    CaptureOptions options;
    options.beats = beats;
    options.out = folder;
    // Only the beats decide these file names, so the default size and frame rate left in the
    // options do not matter.
    const FrameSchedule schedule(options);
    frames.assign(beats.size(), {});
    for (size_t i = 0; i < beats.size(); ++i) {
        const std::string path = folder + "/" + schedule.fileName(int64_t(i));
        std::ifstream in(path, std::ios::binary);
        greyfern::DecodedImage image;
        if (!greyfern::PNGLoader::decode(in, false, image) || image.width != width || image.height != height ||
            image.channels != 3)
            return "cannot read " + path + " as a " + std::to_string(width) + "x" + std::to_string(height) + " RGB picture";
        // The loader's rows arrive bottom-up.
        std::vector<uint8_t>& rgb = frames[i];
        rgb.resize(size_t(width) * size_t(height) * 3);
        for (int32_t y = 0; y < height; ++y)
            std::copy_n(image.pixels.data() + size_t(height - 1 - y) * size_t(image.rowBytes), size_t(width) * 3,
                        rgb.data() + size_t(y) * size_t(width) * 3);
    }
    return "";
}

}  // namespace selvara
