/*
 * Checks noise1 once initNoiseTables has filled its tables: zero at integers, never beyond one in
 * magnitude, changing little over small steps, and repeatable after a second initialisation.
 */
#include "render/GradientNoise.h"

#include <cmath>

#include <gtest/gtest.h>

namespace selvara {
namespace {

TEST(GradientNoise, IsZeroAtEveryIntegerAndBoundedBetween) {
    initNoiseTables();
    for (int i = -300; i <= 300; ++i) EXPECT_FLOAT_EQ(noise1(float(i)), 0.0f) << i;
    float largest = 0.0f;
    for (int i = 0; i < 10000; ++i) {
        float value = noise1(float(i) * 0.0371f);
        EXPECT_LE(std::fabs(value), 1.0f);
        largest = std::max(largest, std::fabs(value));
    }
    // Film grain must actually move: the noise is not flat.
    EXPECT_GT(largest, 0.2f);
}

TEST(GradientNoise, MovesSmoothly) {
    initNoiseTables();
    for (int i = 0; i < 5000; ++i) {
        float x = float(i) * 0.013f;
        EXPECT_LT(std::fabs(noise1(x + 0.001f) - noise1(x)), 0.01f) << x;
    }
}

TEST(GradientNoise, TablesAreTheSameOnEveryInitialisation) {
    initNoiseTables();
    float first[64];
    // None of the 64 sample points falls on an integer, where the noise is zero whatever the
    // tables hold, so differing tables could show.
    for (int i = 0; i < 64; ++i) first[i] = noise1(float(i) * 0.37f + 0.1f);
    initNoiseTables();
    for (int i = 0; i < 64; ++i) EXPECT_EQ(noise1(float(i) * 0.37f + 0.1f), first[i]);
}

}  // namespace
}  // namespace selvara
