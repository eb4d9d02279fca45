// The composite's settings block as a part's data file holds it, read without a GL context: the
// engines are constructed without programs, which reading and writing never touch.
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "render/BlitEngine.h"
#include "render/BlurEngine.h"
#include "render/GlowEngine.h"
#include "render/LightStreaksEngine.h"
#include "render/MotionBlurEngine.h"
#include "render/RadialBlurEngine.h"
#include "render/SSAOEngine.h"
#include "support/PartDataFiles.h"

namespace selvara {
namespace {


using test::addStandInEngines;

// Little-endian block writer, independent of the code under test.
struct Block {
    std::string bytes;
    // Shifting the low byte out first fixes the byte order whatever the host uses: 0xdeadbeef is
    // appended as ef, be, ad, de.
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(char(v >> (8 * i) & 0xff));
    }
    // Copies the float's bits into an integer and sends them through u32, so floats and integers
    // share one byte order; a pointer cast instead would break the aliasing rules.
    void f(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    // Appends exactly four characters and no terminator, so the string passed in must hold at
    // least four.
    void tag(const char* t) { bytes.append(t, 4); }
};

// A block whose every value differs from its default, with deliberately wrong engine tags.
std::string sampleBlock() {
    Block b;
    // Bytes 0 to 3. The write test starts comparing at byte 4, so this word does not have to come
    // back.
    b.u32(0xdeadbeef);
    b.f(0.75f);                                       // lutFade
    for (float v : {0.01f, 2.0f, 0.5f, 9.0f}) b.f(v);  // distortParams
    for (float v : {10.0f, 2.0f, 6.0f, 99.0f}) b.f(v); // dofParams
    b.f(1.2f), b.f(1.5f);                             // gammaParams
    b.f(3.0f), b.f(7.0f), b.f(0.2f);                  // noiseSpeed, time, noiseAmount
    // Seven one-byte switches at offsets 60 to 66, with no padding after them. The last one is 2
    // rather than 1, which checks that a non-zero byte other than 1 also reads as on.
    for (char on : {0, 1, 0, 1, 1, 0, 2}) b.bytes.push_back(on);
    // Seven pass counts from offset 67, which is not a multiple of four. They end at 67 + 28 = 95,
    // where the first engine block starts.
    for (uint32_t n : {6u, 3u, 5u, 1u, 1u, 1u, 2u}) b.u32(n);
    // A blur block is nothing but its tag. This tag and the glow tag below are wrong, yet read
    // must still succeed, and write must put BLUR and GLOW in their place.
    b.tag("XXXX");                                                      // blur
    b.tag("????"), b.f(0.1f), b.f(0.2f), b.f(0.3f), b.f(4.0f);          // glow colour
    b.tag("LSTK");                                                      // light streaks
    // Colour (0.6, 0.7, 0.8, 3), then direction1 (2, 0) and direction2 (0, 2). The next line holds
    // weights1 and weights2, four floats each.
    for (float v : {0.6f, 0.7f, 0.8f, 3.0f, 2.0f, 0.0f, 0.0f, 2.0f}) b.f(v);
    for (float v : {0.4f, 0.3f, 0.2f, 0.1f, 0.5f, 0.25f, 0.125f, 0.0625f}) b.f(v);
    b.tag("SSAO");
    for (float v : {2.0f, 10.0f, 0.5f, 0.1f, 3.0f, 2.0f, 4.0f}) b.f(v);
    b.tag("MOTB");
    b.tag("RADB");
    // Four colour floats, two for the origin and two for radialParams, which bring the block to
    // 227 + 32 = 259 bytes.
    for (float v : {0.9f, 0.8f, 0.7f, 1.5f, 0.25f, 0.75f, 0.3f, 0.95f}) b.f(v);
    return b.bytes;
}

TEST(BlitSettings, ReadsEveryFieldOfTheBlockAndStopsAfterIt) {
    std::string block = sampleBlock();
    ASSERT_EQ(block.size(), size_t(BlitEngine::SettingsBlockSize));
    // The extra bytes stand for the data that follows the block in a part file. With them present,
    // a read that goes too far moves the stream position instead of just hitting the end.
    std::istringstream in(block + "part");
    BlitEngine blit;
    addStandInEngines(blit);
    ASSERT_TRUE(blit.read(in));
    // tellg gives -1 on a failed stream, so this also shows that the stream is still usable for
    // whatever comes next.
    EXPECT_EQ(in.tellg(), BlitEngine::SettingsBlockSize);

    EXPECT_FLOAT_EQ(blit.lutFade, 0.75f);
    EXPECT_FLOAT_EQ(blit.distortParams[1], 2.0f);
    EXPECT_FLOAT_EQ(blit.distortParams[3], 9.0f);
    EXPECT_FLOAT_EQ(blit.dofParams[0], 10.0f);
    EXPECT_FLOAT_EQ(blit.dofParams[2], 6.0f);
    EXPECT_FLOAT_EQ(blit.gammaParams[0], 1.2f);
    EXPECT_FLOAT_EQ(blit.gammaParams[1], 1.5f);
    EXPECT_FLOAT_EQ(blit.noiseSpeed, 3.0f);
    EXPECT_FLOAT_EQ(blit.time, 7.0f);
    EXPECT_FLOAT_EQ(blit.noiseAmount, 0.2f);
    const bool expectedOn[7] = {false, true, false, true, true, false, true};
    const int32_t expectedPasses[7] = {6, 3, 5, 1, 1, 1, 2};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(blit.enabled[i], expectedOn[i]) << i;
        EXPECT_EQ(blit.passes[i], expectedPasses[i]) << i;
    }
    // Ambient occlusion adds 1, depth of field adds 4, and glow, light streaks and radial blur add
    // 2 between them however many are on. The table in VariantFollowsTheSwitches covers the
    // combinations.
    EXPECT_EQ(blit.variant, 1 + 2 + 4);

    EXPECT_FLOAT_EQ(blit.glow().color[3], 4.0f);
    const LightStreaksEngine& streaks = blit.lightStreaks();
    EXPECT_FLOAT_EQ(streaks.color[0], 0.6f);
    EXPECT_FLOAT_EQ(streaks.color[3], 3.0f);
    EXPECT_FLOAT_EQ(streaks.direction1[0], 2.0f);
    EXPECT_FLOAT_EQ(streaks.direction2[1], 2.0f);
    EXPECT_FLOAT_EQ(streaks.weights1[3], 0.1f);
    EXPECT_FLOAT_EQ(streaks.weights2[3], 0.0625f);
    const SSAOEngine& ssao = blit.ambientOcclusion();
    EXPECT_FLOAT_EQ(ssao.near, 2.0f);
    EXPECT_FLOAT_EQ(ssao.far, 10.0f);
    EXPECT_FLOAT_EQ(ssao.radius, 0.5f);
    EXPECT_FLOAT_EQ(ssao.depthScale, 4.0f);
    const RadialBlurEngine& radial = blit.radialBlur();
    EXPECT_FLOAT_EQ(radial.color[3], 1.5f);
    EXPECT_FLOAT_EQ(radial.origin[0], 0.25f);
    EXPECT_FLOAT_EQ(radial.origin[1], 0.75f);
    EXPECT_FLOAT_EQ(radial.radialParams[0], 0.3f);
    EXPECT_FLOAT_EQ(radial.radialParams[1], 0.95f);
}

TEST(BlitSettings, WriteGivesBackTheBlockWithTheEngineTags) {
    BlitEngine source;
    addStandInEngines(source);
    std::istringstream in(sampleBlock());
    ASSERT_TRUE(source.read(in));
    std::ostringstream out;
    ASSERT_TRUE(source.write(out));
    std::string written = out.str();
    ASSERT_EQ(written.size(), size_t(BlitEngine::SettingsBlockSize));
    // The tags sit where each engine block starts.
    EXPECT_EQ(written.substr(95, 4), "BLUR");
    // Each offset is the previous one plus that engine's block size: 95 + 4 = 99, + 20 = 119, + 68
    // = 187, + 32 = 219, + 4 = 223, and the last 36 bytes end at 259.
    EXPECT_EQ(written.substr(99, 4), "GLOW");
    EXPECT_EQ(written.substr(119, 4), "LSTK");
    EXPECT_EQ(written.substr(187, 4), "SSAO");
    EXPECT_EQ(written.substr(219, 4), "MOTB");
    EXPECT_EQ(written.substr(223, 4), "RADB");
    // Apart from the ignored leading word and the tags, the bytes are the ones read.
    std::string original = sampleBlock();
    for (size_t i = 4; i < written.size(); ++i) {
        // The first and last ranges are eight bytes long because the blur and motion blur blocks
        // are bare tags, so the next engine's tag follows directly.
        bool inTag = (i >= 95 && i < 103) || (i >= 119 && i < 123) || (i >= 187 && i < 191) || (i >= 219 && i < 227);
        // Byte 66 is the seventh switch (60 + 6), stored as 2 in the sample.
        if (i == 66) {
            EXPECT_EQ(written[i], 1) << "a switch is written as 1 whatever non-zero byte turned it on";
        } else if (!inTag) {
            EXPECT_EQ(written[i], original[i]) << "byte " << i;
        }
    }
}

TEST(BlitSettings, ShortBlockKeepsWhatItDoesNotReachAndReportsIt) {
    // Cut inside the pass counts: the switches are read, the passes from slot 2 on keep their defaults.
    std::istringstream in(sampleBlock().substr(0, 67 + 8 + 2));
    // The cut leaves 77 bytes: 67 up to the end of the switches, two whole pass counts, and half
    // of the third.
    BlitEngine blit;
    addStandInEngines(blit);
    EXPECT_FALSE(blit.read(in));
    EXPECT_FLOAT_EQ(blit.lutFade, 0.75f);
    EXPECT_TRUE(blit.enabled[6]);
    EXPECT_EQ(blit.passes[0], 6);
    EXPECT_EQ(blit.passes[1], 3);
    // The two bytes that are left of slot 2 would already give 5, so 1 shows that a partly read
    // value is dropped.
    EXPECT_EQ(blit.passes[2], 1);
    EXPECT_FLOAT_EQ(blit.glow().color[0], 0.5f);
    // The sample holds 0.5 here and 0.1 for the glow colour above, so both checks see defaults of
    // engines the read never reached.
    EXPECT_FLOAT_EQ(blit.ambientOcclusion().radius, 0.2f);
    // The switches that were read still choose the variant.
    EXPECT_EQ(blit.variant, 7);
}

TEST(BlitSettings, VariantFollowsTheSwitches) {
    struct Case {
        std::initializer_list<int> on;
        int variant;
    };
    const Case cases[] = {
        {{}, 0},
        {{BlitEngine::AmbientOcclusion}, 1},
        {{BlitEngine::Glow}, 2},
        {{BlitEngine::LightStreaks}, 2},
        {{BlitEngine::RadialBlur}, 2},
        {{BlitEngine::Glow, BlitEngine::LightStreaks}, 2},
        {{BlitEngine::Glow, BlitEngine::AmbientOcclusion}, 3},
        {{BlitEngine::DepthOfField}, 4},
        {{BlitEngine::DepthOfField, BlitEngine::MotionBlur}, 4},
        {{BlitEngine::MotionBlur}, 0},
        {{BlitEngine::Blur}, 0},
        {{BlitEngine::DepthOfField, BlitEngine::AmbientOcclusion}, 5},
        {{BlitEngine::DepthOfField, BlitEngine::RadialBlur}, 6},
        {{BlitEngine::DepthOfField, BlitEngine::LightStreaks, BlitEngine::AmbientOcclusion}, 7},
    };
    for (const Case& c : cases) {
        BlitEngine blit;
        for (int slot : c.on) blit.setEnabled(slot, true);
        EXPECT_EQ(blit.variant, c.variant);
    }
    BlitEngine blit;
    blit.setEnabled(BlitEngine::Glow, true);
    // Switching off must work the variant out again; a version that only added bits would stay at
    // 2.
    blit.setEnabled(BlitEngine::Glow, false);
    EXPECT_EQ(blit.variant, 0);
}

TEST(EngineSettings, BlocksHaveTheirSizesAndRoundTrip) {
    GlowEngine glow(nullptr);
    glow.color[2] = 0.125f;
    RadialBlurEngine radial(nullptr);
    radial.origin[1] = 0.3f;
    LightStreaksEngine streaks(nullptr);
    streaks.weights2[1] = 0.5f;
    SSAOEngine ssao(nullptr);
    ssao.attPower = 2.5f;
    BlurEngine blur(nullptr);
    MotionBlurEngine motion(nullptr);
    struct Case {
        // Borrowed pointer to one of the locals above; the table owns nothing.
        MultiPassEngine* engine;
        size_t size;
    };
    // Each size is the four-byte tag plus four bytes per float, for example 4 + 16 * 4 = 68 for
    // the streaks. Together they make 164 bytes, the 259 of the whole block less the 95 before the
    // first engine.
    for (Case c : {Case{&blur, 4}, Case{&glow, 20}, Case{&motion, 4}, Case{&radial, 36}, Case{&streaks, 68},
                   Case{&ssao, 32}}) {
        std::ostringstream out;
        ASSERT_TRUE(c.engine->write(out));
        EXPECT_EQ(out.str().size(), c.size);
    }
    // Reads into a second engine that still has its defaults, so the changed value can only have
    // arrived through the stream. The result is that of read.
    auto roundTrip = [](const MultiPassEngine& from, MultiPassEngine& to) {
        std::ostringstream out;
        from.write(out);
        std::istringstream in(out.str());
        return to.read(in);
    };
    GlowEngine glowCopy(nullptr);
    ASSERT_TRUE(roundTrip(glow, glowCopy));
    EXPECT_FLOAT_EQ(glowCopy.color[2], 0.125f);
    RadialBlurEngine radialCopy(nullptr);
    ASSERT_TRUE(roundTrip(radial, radialCopy));
    EXPECT_FLOAT_EQ(radialCopy.origin[1], 0.3f);
    LightStreaksEngine streaksCopy(nullptr);
    ASSERT_TRUE(roundTrip(streaks, streaksCopy));
    EXPECT_FLOAT_EQ(streaksCopy.weights2[1], 0.5f);
    SSAOEngine ssaoCopy(nullptr);
    ASSERT_TRUE(roundTrip(ssao, ssaoCopy));
    EXPECT_FLOAT_EQ(ssaoCopy.attPower, 2.5f);
}

}  // namespace
}  // namespace selvara
