#include "effects/TrailSpacing.h"

#include <vector>

#include <gtest/gtest.h>

namespace selvara {
namespace {

std::vector<ParticleRecord> alongX(const std::vector<float>& xs) {
    std::vector<ParticleRecord> records(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) records[i].values[0] = xs[i];
    return records;
}

TEST(TrailSpacingTest, MedianStepWithinRunsIgnoresTheJumpBetweenRuns) {
    // Two runs of three: steps 1, 1 and 2, 2; the jump from 2 to 100 joins no neighbours.
    const std::vector<ParticleRecord> records = alongX({0, 1, 2, 100, 102, 104});
    EXPECT_FLOAT_EQ(trailSpacing(records, 3), 2.0f);
    // One run: the jump is a step like any other, but the median keeps it out.
    EXPECT_FLOAT_EQ(trailSpacing(records, 6), 2.0f);
}

TEST(TrailSpacingTest, NoNeighboursGiveZero) {
    EXPECT_EQ(trailSpacing(alongX({0, 5, 9}), 1), 0.0f);
    EXPECT_EQ(trailSpacing(alongX({3}), 4), 0.0f);
    EXPECT_EQ(trailSpacing({}, 4), 0.0f);
}

}  // namespace
}  // namespace selvara
