// The loading screen drawn for real into the test context's back buffer from the baked image.
#include <algorithm>

#include "demo/LoadingScreen.h"
#include "engine/gpu/Device.h"
#include "engine/resources/Registry.h"
#include "support/GlTest.h"

namespace selvara {
namespace {

using namespace greyfern;

class LoadingScreenTest : public test::GlTest {
protected:
    void SetUp() override {
        // The base set-up comes first and its tear-down last, so the device and the screen are
        // created and released between the two.
        GlTest::SetUp();
        device = new Device;
        device->resetState();
        screen = new LoadingScreen;
        ASSERT_TRUE(screen->load());
    }
    void TearDown() override {
        // Released in reverse order of creation: the screen goes while the device it was drawn
        // with still exists.
        screen.reset();
        device.reset();
        GlTest::TearDown();
    }
    // Brightest colour byte of the back buffer after drawing at `level` over black.
    int brightestAfterDraw(float level) {
        glViewport(0, 0, test::GlTestContext::instance().width(), test::GlTestContext::instance().height());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        screen->draw(*device, level);
        std::vector<uint8_t> pixels = test::GlTestContext::instance().readBackBuffer();
        int brightest = 0;
        // Pixels are four bytes apart and the fourth is skipped: the clear sets alpha to 1, which
        // would read as 255 and hide a black picture.
        for (size_t i = 0; i < pixels.size(); i += 4) brightest = std::max({brightest, int(pixels[i]), int(pixels[i + 1]), int(pixels[i + 2])});
        return brightest;
    }
    Ref<Device> device;
    Ref<LoadingScreen> screen;
};

TEST_F(LoadingScreenTest, LoadRegistersTheImageAndProgram) {
    EXPECT_TRUE(TextureRegistry::contains("loading.jpg"));
    EXPECT_TRUE(ProgramRegistry::contains("loading"));
    EXPECT_NE(screen->program->findUniform("color"), nullptr);
    EXPECT_NE(screen->program->findSampler("loading"), nullptr);
}

TEST_F(LoadingScreenTest, FullLevelShowsTheImageAndZeroLevelIsBlack) {
    EXPECT_GT(brightestAfterDraw(1.0f), 40);
    EXPECT_EQ(brightestAfterDraw(0.0f), 0);
    // Each call clears to black before drawing, so no level carries over into the next reading.
    int half = brightestAfterDraw(0.5f), full = brightestAfterDraw(1.0f);
    EXPECT_LT(half, full);
    // The bounds are loose on purpose of scaling alone: with full at 200, half may be anything
    // from 51 to 199.
    EXPECT_GT(half, full / 4);
}

}  // namespace
}  // namespace selvara
