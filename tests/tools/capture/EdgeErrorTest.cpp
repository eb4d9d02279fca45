#include "EdgeError.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <filesystem>

namespace selvara {
namespace {

// A picture whose pixels are given as grey levels.
std::vector<uint8_t> grey(const std::vector<uint8_t>& levels) {
    std::vector<uint8_t> rgb;
    for (uint8_t level : levels) rgb.insert(rgb.end(), {level, level, level});
    return rgb;
}

TEST(EdgeError, BoxShrinkAveragesEachBlockRoundedToNearest) {
    // 4 x 2 into 2 x 1: blocks {0, 10, 20, 31} and {100, 100, 100, 101}.
    const std::vector<uint8_t> small = boxShrink(grey({0, 10, 100, 100, 20, 31, 100, 101}), 4, 2, 2);
    EXPECT_EQ(small, grey({15, 100}));
    EXPECT_EQ(boxShrink(grey({7, 9}), 2, 1, 1), grey({7, 9}));
}

TEST(EdgeError, TheNeighbourhoodSurroundsEveryStepOfAtLeastTheGivenSize) {
    // 7 x 1: one step of 20 levels between x = 3 and 4, one of 10 between 5 and 6.
    const std::vector<uint8_t> row = grey({0, 0, 0, 0, 20, 20, 30});
    EXPECT_EQ(edgeNeighbourhood(row, 7, 1, 0, 16), (std::vector<uint8_t>{0, 0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(edgeNeighbourhood(row, 7, 1, 2, 16), (std::vector<uint8_t>{0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(edgeNeighbourhood(row, 7, 1, 0, 10), (std::vector<uint8_t>{0, 0, 0, 1, 1, 1, 1}));
    // Vertical steps count as well, and the square reaches diagonally.
    const std::vector<uint8_t> column = edgeNeighbourhood(grey({0, 0, 0, 0, 0, 0, 0, 0, 90}), 3, 3, 1, 16);
    EXPECT_EQ(column, (std::vector<uint8_t>{0, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(edgeNeighbourhood(grey({5, 5, 5, 5}), 2, 2, 2, 1), (std::vector<uint8_t>(4, 0)));
}

TEST(EdgeError, TheErrorIsTheMeanChannelDifferenceInsideTheMask) {
    const std::vector<uint8_t> frame = {10, 20, 30, 0, 0, 0, 255, 255, 255};
    const std::vector<uint8_t> reference = {13, 20, 24, 0, 0, 0, 0, 0, 0};
    const EdgeError error = edgeError(frame, reference, {1, 1, 0});
    EXPECT_EQ(error.pixels, 2);
    EXPECT_DOUBLE_EQ(error.meanAbsolute, 9.0 / 6.0);
    EXPECT_EQ(edgeError(frame, reference, {0, 0, 0}).meanAbsolute, 0.0);
}

// The capture of this build, at small sizes: the frames with antialiasing are nearer to a 4 x 4
// supersampled reference around its edges than those without (the ten-beat figure at 640 x 400 is
// bench/AntialiasingErrorBench's). Two beats whose edges are silhouettes, pins and sparks.
TEST(EdgeError, AntialiasingBringsFramesNearerToASupersampledReference) {
    char* base = SDL_GetBasePath();
    const std::string capture = std::string(base ? base : "./") + "selvara-capture";
    SDL_free(base);
    const std::string scratch = (std::filesystem::temp_directory_path() /
                                 ("selvara-edge-error-" + std::to_string(::getpid()))).string();
    const std::vector<double> beats = {153.5, 276.3};
    constexpr int32_t W = 160, H = 100, Factor = 4;
    std::vector<std::vector<uint8_t>> large, smoothed, rough;
    ASSERT_EQ(captureBeats(capture, {"--without", "grain,antialiasing"}, scratch + "/reference", beats, W * Factor,
                           H * Factor, large),
              "");
    ASSERT_EQ(captureBeats(capture, {"--without", "grain"}, scratch + "/aa", beats, W, H, smoothed), "");
    ASSERT_EQ(captureBeats(capture, {"--without", "grain", "--no-antialiasing"}, scratch + "/plain", beats, W, H, rough),
              "");
    std::filesystem::remove_all(scratch);
    double withAa = 0.0, without = 0.0;
    for (size_t i = 0; i < beats.size(); ++i) {
        const std::vector<uint8_t> reference = boxShrink(large[i], W * Factor, H * Factor, Factor);
        const std::vector<uint8_t> mask = edgeNeighbourhood(reference, W, H, 2, 16);
        const EdgeError on = edgeError(smoothed[i], reference, mask);
        const EdgeError off = edgeError(rough[i], reference, mask);
        ASSERT_GT(off.pixels, W * H / 10) << "beat " << beats[i] << " has hardly any edges";
        EXPECT_LT(on.meanAbsolute, off.meanAbsolute) << "beat " << beats[i];
        withAa += on.meanAbsolute;
        without += off.meanAbsolute;
    }
    EXPECT_LT(withAa, 0.9 * without);
}

}  // namespace
}  // namespace selvara
