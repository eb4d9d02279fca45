// The composite on hand-filled inputs: each effect switched on in turn, the frames saved under
// post_frames/ and checked for what must be visible.
#include "render/BlitEngine.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>

#include <gtest/gtest.h>

#include "PostFixture.h"
#include "PostScenes.h"
#include "render/GlowEngine.h"
#include "render/GradientNoise.h"
#include "render/LightStreaksEngine.h"
#include "render/MotionBlurEngine.h"
#include "render/RadialBlurEngine.h"
#include "render/SSAOEngine.h"

// Counts allocations made through C++ operator new, so that a test can show a frame makes none. Every
// plain form of new and delete is replaced together (the driver's compiler uses them too), all on
// malloc and free, so that allocation and release always match.
namespace {
// Atomic because operator new can be called from any thread. Direct calls to malloc and the
// over-aligned forms of new are not counted.
std::atomic<long> allocationCount{0};

// Common ground of all four forms of new. Zero bytes are raised to one because malloc(0) may
// return null, which the callers would take for a failure. Null comes back only when memory has
// run out.
void* allocate(std::size_t size) {
    ++allocationCount;
    return std::malloc(size ? size : 1);
}
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The throwing forms must not return null, so a failed allocation becomes bad_alloc here; the
// nothrow forms below pass the null on.
void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The size is not needed, since free finds the block by its address alone.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace selvara::test {
namespace {

class BlitEngineTest : public PostFixture {
protected:
    void SetUp() override {
        PostFixture::SetUp();
        initNoiseTables();
        // The composite's own stages, seen without the edge smoothing that follows them (its test
        // switches it on).
        blit->effects.set(Effect::Antialiasing, false);
        ASSERT_TRUE(blit->init(W, H, "identity_lut"));
        blit->setCameraRange(1.0f, 256.0f);
        uploadColour("light_accumulation", uniformImage(W, H, {0, 0, 0, 255}));
        uploadDepth(std::vector<float>(size_t(W * H), 1.0f));
    }

    // A frame as the show runs it: the device reset, the light passes' state left behind, the back
    // buffer cleared, then the composite.
    Image renderFrame() {
        startFrame();
        clearBackBuffer();
        blit->render(*device);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return readBackBuffer();
    }

    // Every slot is cleared before the listed ones are set, so tests can call this repeatedly.
    // Effect parameters and pass counts stay as they are.
    void switchOnly(std::initializer_list<int> effects) {
        for (int slot = 0; slot < BlitEngine::EffectCount; ++slot) blit->setEnabled(slot, false);
        for (int slot : effects) blit->setEnabled(slot, true);
    }

    Ref<BlitEngine> blit{new BlitEngine()};
};

// The variant number is a set of bits: 1 for occlusion, 2 for the glow image, 4 for depth of
// field. Variant 5, for example, must have ssao_buffer and dof_buffer but no glow_buffer. The
// remaining inputs belong to all variants.
TEST_F(BlitEngineTest, EachVariantDeclaresOnlyItsOwnEffects) {
    for (int variant = 0; variant < BlitEngine::VariantCount; ++variant) {
        const Program& program = *blit->variantPrograms[variant];
        SCOPED_TRACE(program.programName);
        EXPECT_EQ(program.findSampler("ssao_buffer") != nullptr, (variant & 1) != 0);
        EXPECT_EQ(program.findSampler("glow_buffer") != nullptr, (variant & 2) != 0);
        EXPECT_EQ(program.findSampler("dof_buffer") != nullptr, (variant & 4) != 0);
        EXPECT_EQ(program.findUniform("DOFParams") != nullptr, (variant & 4) != 0);
        for (const char* shared : {"color_buffer", "color_lut", "noise_lut", "distort_lut"}) {
            EXPECT_NE(program.findSampler(shared), nullptr) << shared;
        }
        for (const char* shared : {"lut_fade", "distortParams", "gammaParams", "noiseParams", "invViewport"}) {
            EXPECT_NE(program.findUniform(shared), nullptr) << shared;
        }
    }
}

TEST_F(BlitEngineTest, NeutralSettingsShowTheLitImageUnchanged) {
    Image lit(size_t(W * H));
    for (int32_t y = 0; y < H; ++y) {
        // Red follows x, green follows y and blue runs against x, so a flipped axis or swapped
        // channels would show up as large differences.
        for (int32_t x = 0; x < W; ++x) lit[size_t(y * W + x)] = {uint8_t(x), uint8_t(y), uint8_t(255 - x), 255};
    }
    uploadColour("light_accumulation", lit);
    blit->lutFade = 1.0f;  // an identity table grades nothing
    Image frame = renderFrame();
    savePng("composite_neutral", frame, W, H);
    int worst = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        worst = std::max({worst, std::abs(frame[i].r - lit[i].r), std::abs(frame[i].g - lit[i].g),
                          std::abs(frame[i].b - lit[i].b)});
    }
    // Up to 3 steps of 255 are allowed for rounding on the way through the table and the buffers.
    EXPECT_LE(worst, 3);
}

TEST_F(BlitEngineTest, LookUpTableGradesAsFarAsLutFadeSays) {
    // A second init on the same composite replaces the identity table from SetUp.
    ASSERT_TRUE(blit->init(W, H, "inverting_lut"));
    uploadColour("light_accumulation", uniformImage(W, H, {200, 40, 120, 255}));
    blit->lutFade = 1.0f;
    Rgba graded = renderFrame()[size_t(80 * W + 128)];
    // The table inverts: 200 becomes 255 - 200 = 55, 40 becomes 215 and 120 becomes 135.
    EXPECT_NEAR(graded.r, 55, 3);
    EXPECT_NEAR(graded.g, 215, 3);
    EXPECT_NEAR(graded.b, 135, 3);
    blit->lutFade = 0.5f;
    Rgba half = renderFrame()[size_t(80 * W + 128)];
    // Halfway between the input and its inverse: (200 + 55) / 2 is 127.5, and so is (40 + 215) /
    // 2.
    EXPECT_NEAR(half.r, 128, 3);
    EXPECT_NEAR(half.g, 128, 3);
}

TEST_F(BlitEngineTest, GammaGainFilmNoiseAndDistortionChangeTheFrame) {
    uploadColour("light_accumulation", uniformImage(W, H, {60, 60, 60, 255}));
    blit->gammaParams[1] = 2.0f;
    // A gain of 2 doubles 60 to 120. It is set back to 1 afterwards so that the noise check starts
    // from the plain grey.
    EXPECT_NEAR(renderFrame()[100].r, 120, 2);
    blit->gammaParams[1] = 1.0f;

    blit->noiseAmount = 0.2f;
    blit->noiseSpeed = 1.0f;
    blit->time = 3.3f;
    Image grainy = renderFrame();
    savePng("composite_film_noise", grainy, W, H);
    int lowest = 255, highest = 0;
    for (const Rgba& p : grainy) lowest = std::min<int>(lowest, p.r), highest = std::max<int>(highest, p.r);
    // The input is one flat grey, so any spread between the darkest and brightest pixel comes from
    // the grain.
    EXPECT_GT(highest - lowest, 30);
    blit->time = 3.4f;
    EXPECT_NE(renderFrame(), grainy) << "the grain moves with the beat";
    // Switched off again, or the grain would add to the difference between the straight and the
    // distorted frame.
    blit->noiseAmount = 0.0f;

    // Distortion moves pixels about, which cannot be seen on a flat colour; the checkerboard's
    // edges make it visible.
    uploadColour("light_accumulation", checkerboard(W, H, 8));
    Image straight = renderFrame();
    blit->distortParams[0] = 0.02f;
    blit->distortParams[1] = 0.25f;
    Image distorted = renderFrame();
    savePng("composite_distortion", distorted, W, H);
    EXPECT_NE(distorted, straight);
}

TEST_F(BlitEngineTest, GlowBrightensAroundBrightPixelsOnly) {
    uploadColour("light_accumulation", brightSquare(W, H, 128, 80, 8));
    Image plain = renderFrame();
    switchOnly({BlitEngine::Glow});
    blit->passes[BlitEngine::Glow] = 2;
    blit->glow().color[3] = 2.0f;
    Image glowing = renderFrame();
    savePng("composite_glow", glowing, W, H);
    EXPECT_EQ(blit->variant, 2);
    // Six pixels outside the square's edge: dark without glow, lit with it.
    EXPECT_LT(luminance(at(plain, W, 138, 80)), 0.02f);
    // The square is 8 wide around x 128, so it ends near 132 and this sample lies about six pixels
    // beyond. The next line checks the same distance vertically.
    EXPECT_GT(luminance(at(glowing, W, 138, 80)), 0.05f);
    EXPECT_GT(luminance(at(glowing, W, 128, 90)), 0.05f);
    // Far away nothing changes, and a dim image does not glow at all.
    EXPECT_LT(luminance(at(glowing, W, 30, 30)), 0.01f);
    uploadColour("light_accumulation", uniformImage(W, H, {100, 100, 100, 255}));
    // Grey 100 is about 0.39 of full brightness, too dim to count as a glow source, so the frame
    // must show it unchanged.
    EXPECT_NEAR(renderFrame()[size_t(80 * W + 128)].r, 100, 2);
}

TEST_F(BlitEngineTest, LightStreaksDrawAStarAlongTheirDirections) {
    uploadColour("light_accumulation", brightSquare(W, H, 128, 80, 4));
    switchOnly({BlitEngine::LightStreaks});
    blit->passes[BlitEngine::LightStreaks] = 3;
    LightStreaksEngine& streaks = blit->lightStreaks();
    const float longFallOff[4] = {1.0f, 0.9f, 0.8f, 0.7f};
    std::copy(longFallOff, longFallOff + 4, streaks.weights1);
    std::copy(longFallOff, longFallOff + 4, streaks.weights2);
    streaks.color[3] = 8.0f;
    Image star = renderFrame();
    savePng("composite_lightstreaks", star, W, H);
    // The same variant as glow: both effects reach the composite through the glow image.
    EXPECT_EQ(blit->variant, 2);
    // Along the diagonals the light reaches far; at the same distance straight across, it does not.
    float diagonal = luminance(at(star, W, 128 + 16, 80 + 16)) + luminance(at(star, W, 128 - 16, 80 + 16));
    // The distances match: 16 steps both ways is 16 * 1.41, about 22.6 pixels, against 22 straight
    // across. Each sum takes two samples, so they can be compared directly.
    float across = luminance(at(star, W, 128 + 22, 80)) + luminance(at(star, W, 128, 80 + 22));
    EXPECT_GT(diagonal, 0.05f);
    EXPECT_GT(diagonal, 4.0f * across);
}

TEST_F(BlitEngineTest, GlowWithLightStreaksRunsOnlyGlow) {
    uploadColour("light_accumulation", brightSquare(W, H, 128, 80, 8));
    switchOnly({BlitEngine::Glow});
    Image glowOnly = renderFrame();
    Image glowImage = readTexture("blur_color");
    // Blacks out the image left by the first frame, so that finding it equal again proves the glow
    // was drawn anew and not left over.
    fillColour("blur_color", {0, 0, 0, 255});
    switchOnly({BlitEngine::Glow, BlitEngine::LightStreaks});
    EXPECT_EQ(blit->variant, 2);
    // Exact equality, with no tolerance: switching the streaks on as well must not alter a single
    // pixel.
    EXPECT_EQ(renderFrame(), glowOnly);
    EXPECT_EQ(readTexture("blur_color"), glowImage);
}

TEST_F(BlitEngineTest, RadialBlurSmearsLightTowardsTheOrigin) {
    uploadColour("light_accumulation", brightSquare(W, H, 64, 80, 8));
    switchOnly({BlitEngine::RadialBlur});
    blit->radialBlur().radialParams[0] = 0.6f;
    blit->radialBlur().radialParams[1] = 0.97f;
    blit->passes[BlitEngine::RadialBlur] = 1;
    Image shafts = renderFrame();
    savePng("composite_radial_blur", shafts, W, H);
    // The light at (64, 80) throws its shaft away from the centre (128, 80), and none towards it.
    EXPECT_GT(luminance(at(shafts, W, 48, 80)), 0.05f);
    EXPECT_LT(luminance(at(shafts, W, 84, 80)), 0.01f);
}

TEST_F(BlitEngineTest, DepthOfFieldBlursOnlyWhatIsOutOfFocus) {
    // Cells of two pixels are fine enough for the blur to average them to grey, so the contrast
    // left over measures how sharp a region is.
    uploadColour("light_accumulation", checkerboard(W, H, 2));
    std::vector<float> depth(size_t(W * H));
    for (int32_t y = 0; y < H; ++y) {
        // The left half lies at distance 5, exactly in focus, and the right half at 60, far past
        // the 10 given in the parameters below.
        for (int32_t x = 0; x < W; ++x) depth[size_t(y * W + x)] = windowDepth(x < W / 2 ? 5.0f : 60.0f, 1, 256);
    }
    uploadDepth(depth);
    switchOnly({BlitEngine::DepthOfField});
    float focus[4] = {5.0f, 1.0f, 10.0f, 0.0f};
    std::copy(focus, focus + 4, blit->dofParams);
    Image frame = renderFrame();
    savePng("composite_depth_of_field", frame, W, H);
    EXPECT_EQ(blit->variant, 4);
    // The fourth value was passed in as 0 and is filled in by the composite: 10 - 1 = 9.
    EXPECT_FLOAT_EQ(blit->dofParams[3], 9.0f);
    // Difference between the brightest and darkest red in 16 pixels of row 80. Both ranges used
    // below keep well away from the seam between the halves, where sharp and blurred pixels mix.
    auto contrast = [&](int32_t x0) {
        int lowest = 255, highest = 0;
        for (int32_t x = x0; x < x0 + 16; ++x) {
            lowest = std::min<int>(lowest, at(frame, W, x, 80).r);
            highest = std::max<int>(highest, at(frame, W, x, 80).r);
        }
        return highest - lowest;
    };
    EXPECT_GT(contrast(40), 200) << "in focus stays sharp";
    EXPECT_LT(contrast(200), 40) << "far behind the focus is blurred";
}

// A hard, shallow slope: black below y = 40 + x / 4, white above. Smoothed, each column has a pixel
// between black and white next to the slope, while the flat areas and the picture's borders keep their
// colour; the grain goes on after the smoothing.
TEST_F(BlitEngineTest, AntialiasingSmoothsStairStepsAndLeavesFlatAreas) {
    Image slope(size_t(W * H));
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            if (float(y) + 0.5f > 40.0f + (float(x) + 0.5f) * 0.25f) slope[size_t(y * W + x)] = {255, 255, 255, 255};
    uploadColour("light_accumulation", slope);
    switchOnly({});
    const Image hard = renderFrame();
    blit = Ref<BlitEngine>(new BlitEngine());
    ASSERT_TRUE(blit->init(W, H, "identity_lut"));
    ASSERT_TRUE(blit->antialiasing);
    const Image smooth = renderFrame();
    savePng("composite_antialiasing", smooth, W, H);
    // Every column gets a pixel between black and white beside the slope; at the stair steps' corners
    // (one column in four) the pixel turns well grey.
    int32_t hardGreys = 0, smoothColumns = 0, cornerColumns = 0;
    for (int32_t x = 8; x < W - 8; ++x) {
        bool grey = false, deepGrey = false;
        for (int32_t y = 0; y < H; ++y) {
            hardGreys += at(hard, W, x, y).r > 8 && at(hard, W, x, y).r < 247;
            grey = grey || (at(smooth, W, x, y).r > 8 && at(smooth, W, x, y).r < 247);
            deepGrey = deepGrey || (at(smooth, W, x, y).r > 40 && at(smooth, W, x, y).r < 215);
        }
        smoothColumns += grey;
        cornerColumns += deepGrey;
    }
    EXPECT_EQ(hardGreys, 0);
    EXPECT_GT(smoothColumns, (W - 16) * 3 / 4);
    EXPECT_GT(cornerColumns, (W - 16) / 5);
    // Far from the slope nothing changes.
    EXPECT_EQ(at(smooth, W, 200, 20), at(hard, W, 200, 20));
    EXPECT_EQ(at(smooth, W, 20, 150), at(hard, W, 20, 150));
    // Grain: the smoothing runs first, so the flat areas carry the same grain as without it.
    blit->noiseAmount = 0.2f;
    blit->noiseSpeed = 1.0f;
    blit->time = 3.0f;
    const Image grainy = renderFrame();
    blit = Ref<BlitEngine>(new BlitEngine());
    blit->effects.set(Effect::Antialiasing, false);
    ASSERT_TRUE(blit->init(W, H, "identity_lut"));
    blit->noiseAmount = 0.2f;
    blit->noiseSpeed = 1.0f;
    blit->time = 3.0f;
    const Image grainyHard = renderFrame();
    // Rows far below and far above the slope: black and white, grained alike.
    int32_t grained = 0, unlike = 0;
    for (int32_t y : {0, 5, 10, 15, 140, 145, 150, 155})
        for (int32_t x = 0; x < W; ++x) {
            grained += at(grainy, W, x, y) != at(hard, W, x, y);
            unlike += at(grainy, W, x, y) != at(grainyHard, W, x, y);
        }
    EXPECT_GT(grained, W / 4);
    EXPECT_EQ(unlike, 0);
}

TEST_F(BlitEngineTest, WithAntialiasingTheDistortionMovesThePictureByFractionsOfAPixel) {
    // A push of at most 0.35 pixel: read from the nearest texel it moves nothing at all; read between
    // texels (antialiasing on) it shades the squares' borders and leaves their insides exact.
    const Image squares = checkerboard(W, H, 8);
    uploadColour("light_accumulation", squares);
    blit->distortParams[0] = 0.35f / float(W);
    blit->distortParams[1] = 1.0f;
    EXPECT_EQ(renderFrame(), squares);

    blit = Ref<BlitEngine>(new BlitEngine());
    ASSERT_TRUE(blit->init(W, H, "identity_lut"));
    blit->distortParams[0] = 0.35f / float(W);
    blit->distortParams[1] = 1.0f;
    renderFrame();
    const Image composed = readTexture("mlaa_buffer");
    savePng("composite_distortion_between_texels", composed, W, H);
    int32_t shaded = 0, changedInside = 0;
    for (int32_t y = 1; y < H - 1; ++y)
        for (int32_t x = 1; x < W - 1; ++x) {
            const uint8_t v = at(composed, W, x, y).r;
            const bool border = x % 8 == 0 || x % 8 == 7 || y % 8 == 0 || y % 8 == 7;
            if (border) shaded += v > 8 && v < 247;
            else changedInside += v != at(squares, W, x, y).r;
        }
    EXPECT_GT(shaded, W * H / 8);
    EXPECT_EQ(changedInside, 0);
}

TEST_F(BlitEngineTest, TheDistortionPushesNeighbouringPixelsApartAtEveryTileScale) {
    // Each tile scale reads its own level of the noise. The push must vary from pixel to pixel (the
    // squares' borders take many shades, not the few one shift of the whole picture gives) and stay
    // under a pixel (the squares' insides stay exact), whichever level it comes from.
    const Image squares = checkerboard(W, H, 8);
    uploadColour("light_accumulation", squares);
    for (float scale : {0.5f, 1.0f, 1.5f, 2.5f}) {
        blit = Ref<BlitEngine>(new BlitEngine());
        ASSERT_TRUE(blit->init(W, H, "identity_lut"));
        blit->distortParams[0] = 0.35f / float(W);
        blit->distortParams[1] = scale;
        renderFrame();
        const Image composed = readTexture("mlaa_buffer");
        std::set<uint8_t> borderShades;
        int32_t changedInside = 0;
        for (int32_t y = 1; y < H - 1; ++y)
            for (int32_t x = 1; x < W - 1; ++x) {
                const uint8_t v = at(composed, W, x, y).r;
                if (x % 8 == 0 && y % 8 > 0 && y % 8 < 7) borderShades.insert(v);
                if (x % 8 != 0 && x % 8 != 7 && y % 8 != 0 && y % 8 != 7) changedInside += v != at(squares, W, x, y).r;
            }
        EXPECT_GT(borderShades.size(), 40u) << "tile scale " << scale;
        EXPECT_EQ(changedInside, 0) << "tile scale " << scale;
    }
}

TEST_F(BlitEngineTest, MotionBlurRunsOnlyUnderDepthOfField) {
    // A bright square ten units away; the camera moved sideways since the last frame.
    uploadColour("light_accumulation", brightSquare(W, H, 128, 80, 16));
    uploadDepth(std::vector<float>(size_t(W * H), windowDepth(10.0f, 1, 256)));
    // A perspective projection with a 45 degree vertical field of view and depth range 1 to 256:
    // -257/255 is -(far + near) / (far - near), and -512/255 is -2 * far * near / (far - near). It
    // has to agree with the range given to windowDepth.
    Matrix4 projection = Matrix4::zero();
    const float tanHalf = std::tan(22.5f * 3.14159265f / 180.0f);
    projection(0, 0) = 1.0f / (tanHalf * float(W) / float(H));
    projection(1, 1) = 1.0f / tanHalf;
    projection(2, 2) = -257.0f / 255.0f;
    projection(2, 3) = -512.0f / 255.0f;
    projection(3, 2) = -1.0f;
    blit->motionBlur().currentMatrix = projection.inverse();
    // With no view matrix the camera sits at the origin. At distance 10 a shift of 1.2 moves a
    // point by 1.2 * 1.51 / 10, about 0.18 in clip units or 23 pixels, well past the sample six
    // pixels beside the square.
    blit->motionBlur().previousMatrix = projection * Matrix4::translation({-1.2f, 0.0f, 0.0f});
    float everywhere[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    const Rgba sentinel{10, 200, 30, 255};

    fillColour("dof_color", sentinel);
    switchOnly({BlitEngine::MotionBlur});
    Image still = renderFrame();
    // Motion blur has no variant bit of its own, so on its own it leaves the plain composite
    // selected.
    EXPECT_EQ(blit->variant, 0);
    for (const Rgba& p : readTexture("dof_color")) ASSERT_EQ(p, sentinel) << "nothing may write the depth-of-field image";
    EXPECT_LT(luminance(at(still, W, 142, 80)), 0.01f);

    switchOnly({BlitEngine::MotionBlur, BlitEngine::DepthOfField});
    std::copy(everywhere, everywhere + 4, blit->dofParams);
    Image moving = renderFrame();
    savePng("composite_motion_blur", moving, W, H);
    EXPECT_EQ(blit->variant, 4);
    // Smeared sideways only: lit beside the square, dark above it.
    EXPECT_GT(luminance(at(moving, W, 142, 80)), 0.1f);
    EXPECT_LT(luminance(at(moving, W, 128, 94)), 0.02f);

    // The same switch without motion blur runs the plain blur instead, which spreads every way.
    switchOnly({BlitEngine::DepthOfField});
    Image blurred = renderFrame();
    savePng("composite_dof_blur_everywhere", blurred, W, H);
    // The same pixel above the square that motion blur had to leave dark; the focus settings are
    // unchanged, so only the kind of blur differs.
    EXPECT_GT(luminance(at(blurred, W, 128, 94)), 0.02f);
}

TEST_F(BlitEngineTest, AmbientOcclusionDarkensCreasesNotRidges) {
    uploadColour("light_accumulation", uniformImage(W, H, {160, 160, 160, 255}));
    switchOnly({BlitEngine::AmbientOcclusion});
    SSAOEngine& occlusion = blit->ambientOcclusion();
    occlusion.radius = 0.6f;
    // Checked before a frame is drawn: the variant follows the switches at once.
    EXPECT_EQ(blit->variant, 1);

    uploadDepth(foldDepth(W, H, 3.0f, 0.9f, true, 1, 256));
    Image crease = renderFrame();
    savePng("composite_ssao_crease", crease, W, H);
    savePng("ssao_buffer_crease", readTexture("ssao_buffer"), W, H);
    float inCorner = luminance(at(crease, W, W / 2, 80));
    float onWall = luminance(at(crease, W, 30, 80));
    // Both samples come from the same frame and the same flat grey, so the difference between them
    // is due to occlusion alone.
    EXPECT_LT(inCorner, onWall - 0.08f);
    // The input grey is 160 / 255, about 0.63, so 0.6 leaves a flat surface almost no room to
    // darken.
    EXPECT_GT(onWall, 0.6f) << "a plain wall keeps its light";

    uploadDepth(foldDepth(W, H, 3.0f, 0.9f, false, 1, 256));
    Image ridge = renderFrame();
    savePng("composite_ssao_ridge", ridge, W, H);
    EXPECT_GT(luminance(at(ridge, W, W / 2, 80)), 0.6f);
    // The composite's camera range is what the occlusion engine works with.
    EXPECT_FLOAT_EQ(occlusion.near, 1.0f);
    EXPECT_FLOAT_EQ(occlusion.far, 256.0f);
}

TEST_F(BlitEngineTest, AFrameWithEveryEffectAllocatesNothing) {
    uploadColour("light_accumulation", brightSquare(W, H, 128, 80, 8));
    // One effect for each variant bit, which selects the composite with all three extra inputs.
    switchOnly({BlitEngine::DepthOfField, BlitEngine::Glow, BlitEngine::AmbientOcclusion});
    // A first frame outside the count, so that one-time work does not spoil the measurement. The
    // composite is called directly here because renderFrame reads the picture back into a new
    // Image, which would allocate.
    blit->render(*device);
    long before = allocationCount.load();
    for (int frame = 0; frame < 3; ++frame) {
        blit->time = float(frame);
        blit->render(*device);
    }
    EXPECT_EQ(allocationCount.load(), before);
}

TEST_F(BlitEngineTest, CompositesShareOneQuadWhileAnyLives) {
    {
        BlitEngine second;
        ASSERT_TRUE(second.init(W, H, "identity_lut"));
        EXPECT_EQ(second.quad, blit->quad);
    }
    EXPECT_TRUE(BlitEngine::sharedQuadExists());
    // A frame leaves the quad bound on the device; the device's reference must not keep the shared
    // copy alive past its last composite (into the next load's context).
    blit->render(*device);
    blit.reset();
    EXPECT_FALSE(BlitEngine::sharedQuadExists());
    EXPECT_FALSE(MultiPassEngine::sharedQuadExists());
    blit = Ref<BlitEngine>(new BlitEngine());
    ASSERT_TRUE(blit->init(W, H, "identity_lut"));
    EXPECT_TRUE(BlitEngine::sharedQuadExists());
}

TEST_F(BlitEngineTest, InitFailsCleanlyWithoutItsResources) {
    BlitEngine other;
    EXPECT_FALSE(other.init(W, H, "no_such_lut.png"));
    // The fixture's composite is alive and holds the shared quad at this point, so an empty member
    // shows that the failed init did not keep a share in it.
    EXPECT_FALSE(other.quad);
}

}  // namespace
}  // namespace selvara::test
