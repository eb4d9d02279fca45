// The post engines driven directly, as the composite drives them: the pass structure that shows in
// their output, and the shared quad's lifetime.
#include "render/MultiPassEngine.h"

#include <gtest/gtest.h>

#include "PostFixture.h"
#include "PostScenes.h"
#include "render/BlurEngine.h"
#include "render/LightStreaksEngine.h"

namespace selvara::test {
namespace {

// Each image test uploads a bright square as the lit image, runs an engine over it, reads the
// output texture back and judges it by its spread.
class MultiPassEngineTest : public PostFixture {
protected:
    // The input list of the glow-family engines: the lit image, the temporary and the output image.
    static SamplerSetList inputsFor(const Program& program, const char* output) {
        SamplerSetList inputs;
        for (const char* name : {"light_accumulation", "blur_temp_color", output}) {
            Ref<SamplerSet> set(new SamplerSet());
            // The program must have a sampler called tex; all three sets put their texture on its
            // unit, so any of them can feed a pass.
            set->add(TextureRegistry::get(name), program.findSampler("tex")->unit);
            inputs.push_back(set);
        }
        return inputs;
    }

    // Passes write to blur_temp and the named output. A failed init is recorded as a test failure,
    // but the engine is still returned.
    template <class Engine>
    Ref<Engine> makeEngine(const char* program, const char* output) {
        Ref<Engine> engine(new Engine(ProgramRegistry::get(program)));
        EXPECT_TRUE(engine->init(FramebufferRegistry::get("blur_temp"), FramebufferRegistry::get(output)));
        return engine;
    }

    // Sum of squared distances from the centre, weighted by brightness, over the total brightness.
    static float spread(const Image& image, int32_t width, int32_t height) {
        double total = 0, moment = 0;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                double v = image[size_t(y * width + x)].r;
                // The half puts the centre between the middle pixels: at width 128, x = 63 gives
                // -0.5 and x = 64 gives 0.5, so a centred image is measured evenly on both sides.
                double dx = x - width / 2 + 0.5, dy = y - height / 2 + 0.5;
                total += v;
                moment += v * (dx * dx + dy * dy);
            }
        }
        // An all-black image has no brightness to divide by and counts as zero spread, which lets
        // a test tell that nothing was drawn.
        return total > 0 ? float(moment / total) : 0.0f;
    }
};

TEST_F(MultiPassEngineTest, EveryBlurIterationSpreadsTheImageFurther) {
    uploadColour("light_accumulation", brightSquare(W, H, W / 2, H / 2, 4));
    Ref<BlurEngine> blur = makeEngine<BlurEngine>("post/blur", "dof");
    SamplerSetList inputs = inputsFor(*blur->program(), "dof_color");
    float previous = 0.0f;
    for (int32_t passes : {1, 2, 3}) {
        blur->apply(*device, inputs, passes);
        Image out = readTexture("dof_color");
        savePng("blur_passes_" + std::to_string(passes), out, W / 2, H / 2);
        float now = spread(out, W / 2, H / 2);
        // The first round only needs a spread above zero, as previous starts there. After that
        // each must grow by over 30 percent: 10 has to become more than 13.
        EXPECT_GT(now, previous * 1.3f) << passes << " passes";
        previous = now;
    }
}

TEST_F(MultiPassEngineTest, LightStreaksAlwaysEndInTheOutputAfterAnEvenNumberOfPasses) {
    uploadColour("light_accumulation", brightSquare(W, H, W / 2, H / 2, 4));
    Ref<LightStreaksEngine> streaks = makeEngine<LightStreaksEngine>("post/lightstreaks", "blur");
    const float longFallOff[4] = {1.0f, 0.97f, 0.94f, 0.91f};
    std::copy(longFallOff, longFallOff + 4, streaks->weights1);
    std::copy(longFallOff, longFallOff + 4, streaks->weights2);
    streaks->color[3] = 16.0f;
    SamplerSetList inputs = inputsFor(*streaks->program(), "blur_color");
    auto run = [&](int32_t passes) {
        // Black beforehand, so that what is read back comes from this run alone and not from an
        // earlier pass count.
        fillColour("blur_color", {0, 0, 0, 255});
        streaks->apply(*device, inputs, passes);
        return readTexture("blur_color");
    };
    Image one = run(1);
    Image two = run(2);
    Image three = run(3);
    Image four = run(4);
    savePng("lightstreaks_passes_4", four, W / 2, H / 2);
    // One pass alone would leave the output cleared; it runs as two.
    EXPECT_GT(spread(one, W / 2, H / 2), 0.0f);
    EXPECT_EQ(one, two);
    // Three passes likewise round up to four. The comparison is exact, over all channels of every
    // pixel.
    EXPECT_EQ(three, four);
    // Later passes draw longer streaks.
    EXPECT_GT(spread(four, W / 2, H / 2), 1.5f * spread(two, W / 2, H / 2));
}

TEST_F(MultiPassEngineTest, EnginesShareOneQuadUntilTheLastLetsGo) {
    Ref<BlurEngine> first = makeEngine<BlurEngine>("post/blur", "dof");
    Ref<BlurEngine> second = makeEngine<BlurEngine>("post/blur", "dof");
    EXPECT_TRUE(MultiPassEngine::sharedQuadExists());
    // Release gives up the engine's share of the quad but keeps the object, which is initialised
    // again below.
    first->release();
    EXPECT_TRUE(MultiPassEngine::sharedQuadExists());
    // Dropping the only reference destroys the second engine, and that must free its share without
    // a release call.
    second.reset();
    EXPECT_FALSE(MultiPassEngine::sharedQuadExists());
    EXPECT_TRUE(first->init(FramebufferRegistry::get("blur_temp"), FramebufferRegistry::get("dof")));
    EXPECT_TRUE(MultiPassEngine::sharedQuadExists());
    EXPECT_FALSE(first->init(nullptr, nullptr)) << "an engine needs an output";
}

}  // namespace
}  // namespace selvara::test
