#include "engine/resources/PNGWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "engine/resources/PNGLoader.h"

using namespace greyfern;

namespace {

// Rows read back from GL come bottom first, and the loader hands them back the same way: a round
// trip gives the same bytes.
TEST(PNGWriterTest, AReadBackPictureSurvivesARoundTripThroughTheLoader) {
    const int32_t width = 3, height = 2;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 9 + 1);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    char path[] = "/tmp/selvara-png-writer-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(writeReadBackPng(path, rgba, width, height), "");
    PNGLoader loader;
    DecodedImage image;
    ASSERT_TRUE(loader.loadPixels(path, image));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    ASSERT_EQ(image.channels, 4);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels.begin(), image.pixels.begin() + long(rgba.size())), rgba);
    std::remove(path);

    EXPECT_NE(writeReadBackPng("/nonexistent-folder/frame.png", rgba, width, height), "");
    EXPECT_NE(writeReadBackPng(path, rgba, width, height + 1), "");
}

}  // namespace
