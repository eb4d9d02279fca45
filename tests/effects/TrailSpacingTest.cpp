/*
 * Checks how the spacing of a particle trail is measured and how the trail's records reach a
 * shader. The spacing is the median distance between neighbouring records within runs of a given
 * length, and needs no GL. The records travel as a texture buffer in a sampler set, which the GL
 * tests read back and compare byte for byte. What is bound depends on whether streaks are on and
 * on whether the program has a sampler for the records.
 */
#include "effects/TrailSpacing.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "demo/SharedResources.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/Texture.h"
#include "support/GlPrograms.h"
#include "support/GlTest.h"

namespace selvara {
namespace {

// Only the first float differs between the records, so the distance between two of them is simply
// the difference of their values.
std::vector<ParticleRecord> alongX(const std::vector<float>& xs) {
    std::vector<ParticleRecord> records(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) records[i].values[0] = xs[i];
    return records;
}

TEST(TrailSpacingTest, MedianStepWithinRunsIgnoresTheJumpBetweenRuns) {
    // Two runs of three: steps 1, 1 and 2, 2; the jump from 2 to 100 joins no neighbours.
    const std::vector<ParticleRecord> records = alongX({0, 1, 2, 100, 102, 104});
    // Sorted, the steps are 1, 1, 2, 2. With an even count the upper of the two middle steps is
    // taken, 2, and not their mean of 1.5.
    EXPECT_FLOAT_EQ(trailSpacing(records, 3), 2.0f);
    // One run: the jump is a step like any other, but the median keeps it out.
    EXPECT_FLOAT_EQ(trailSpacing(records, 6), 2.0f);
}

TEST(TrailSpacingTest, NoNeighboursGiveZero) {
    // Runs of one record have no neighbours inside them, however many records there are.
    EXPECT_EQ(trailSpacing(alongX({0, 5, 9}), 1), 0.0f);
    // A run length beyond the number of records is allowed.
    EXPECT_EQ(trailSpacing(alongX({3}), 4), 0.0f);
    EXPECT_EQ(trailSpacing({}, 4), 0.0f);
}

class TrailRecordsTest : public test::GlTest {
protected:
    // The bytes of the buffer behind the set's only binding, and the unit it is bound to.
    static std::vector<ParticleRecord> boundRecords(const greyfern::SamplerSet& set, int32_t& unit) {
        // A gtest ASSERT can't be used in a function that returns a value, so each check is an
        // EXPECT followed by an early return. The caller then sees an empty vector.
        EXPECT_EQ(set.size(), 1);
        if (set.size() != 1) return {};
        unit = set.bindings()[0].unit;
        auto* texture = dynamic_cast<greyfern::TextureBuffer*>(set.bindings()[0].texture.get());
        EXPECT_NE(texture, nullptr);
        if (!texture) return {};
        texture->buffer->bind();
        GLint bytes = 0;
        glGetBufferParameteriv(GL_TEXTURE_BUFFER, GL_BUFFER_SIZE, &bytes);
        std::vector<ParticleRecord> records(size_t(bytes) / sizeof(ParticleRecord));
        glGetBufferSubData(GL_TEXTURE_BUFFER, 0, GLsizeiptr(records.size() * sizeof(ParticleRecord)), records.data());
        texture->buffer->unbind();
        return records;
    }
};

TEST_F(TrailRecordsTest, TheTrailProgramGetsItsRecordsOrOneEmptyRecordWhenSparksStayRound) {
    greyfern::Ref<greyfern::Program> program = buildProgram("data/shaders/", "terrain/particle", true);
    ASSERT_TRUE(program);
    const greyfern::SamplerInfo* sampler = program->findSampler("records");
    ASSERT_NE(sampler, nullptr);
    std::vector<ParticleRecord> records = alongX({0, 1, 2, 5});
    // Sets a float other than the first, so the comparison below also notices a copy that carries
    // positions alone.
    records[2].values[10] = 7.5f;

    greyfern::SamplerSet streaking;
    ASSERT_TRUE(addTrailRecords(streaking, *program, records, Streaks::On));
    int32_t unit = -1;
    const std::vector<ParticleRecord> copied = boundRecords(streaking, unit);
    EXPECT_EQ(unit, sampler->unit);
    // The sizes must agree before memcmp, which would otherwise read past the shorter vector.
    ASSERT_EQ(copied.size(), records.size());
    EXPECT_EQ(std::memcmp(copied.data(), records.data(), records.size() * sizeof(ParticleRecord)), 0);

    greyfern::SamplerSet round;
    ASSERT_TRUE(addTrailRecords(round, *program, records, Streaks::Off));
    const std::vector<ParticleRecord> single = boundRecords(round, unit);
    // With streaks off the sampler still gets a buffer, holding one value-initialised record in
    // place of the four passed in.
    ASSERT_EQ(single.size(), 1u);
    const ParticleRecord none{};
    EXPECT_EQ(std::memcmp(&single[0], &none, sizeof none), 0);
}

TEST_F(TrailRecordsTest, AProgramWithoutTheSamplerGetsNothing) {
    greyfern::Ref<greyfern::Program> program = test::linkProgram(
        "#version 330 core\nin vec3 POSITION;\nvoid main() { gl_Position = vec4(POSITION, 1.0); }\n",
        "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n");
    ASSERT_TRUE(program);
    greyfern::SamplerSet set;
    // A program without the sampler is no failure: the call returns true and leaves the set empty.
    EXPECT_TRUE(addTrailRecords(set, *program, alongX({0, 1}), Streaks::On));
    EXPECT_EQ(set.size(), 0);
}

}  // namespace
}  // namespace selvara
