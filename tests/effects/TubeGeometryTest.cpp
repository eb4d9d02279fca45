#include "effects/TubeGeometry.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace selvara {
namespace {

using greyfern::Vector3;

float radiusOf(const ProfilePoint& p) { return std::hypot(p.x, p.y); }

TEST(TubeGeometry, UnitSuperformulaRadiusRunsFromHalfRootTwoToOne) {
    std::vector<ProfilePoint> profile;
    buildOpenProfile(Superformula{}, 1.0f, 8, profile);
    ASSERT_EQ(profile.size(), 8u);
    EXPECT_NEAR(radiusOf(profile[0]), 1.0f, 1e-6f);
    EXPECT_NEAR(radiusOf(profile[4]), 1.0f / std::sqrt(2.0f), 1e-6f);
    for (const ProfilePoint& p : profile) {
        EXPECT_GE(radiusOf(p), 1.0f / std::sqrt(2.0f) - 1e-6f);
        EXPECT_LE(radiusOf(p), 1.0f + 1e-6f);
    }
    // Continuous check between the sample points.
    for (int i = 0; i <= 1000; ++i) {
        float r = Superformula{}.radius(2.0f * std::numbers::pi_v<float> * i / 1000.0f);
        EXPECT_GE(r, 1.0f / std::sqrt(2.0f) - 1e-6f);
        EXPECT_LE(r, 1.0f + 1e-6f);
    }
}

TEST(TubeGeometry, SuperformulaWithMZeroAndExponentsTwoIsAUnitCircle) {
    Superformula circle{1, 1, 0, 2, 2, 2};
    std::vector<ProfilePoint> profile;
    buildOpenProfile(circle, 2.5f, 12, profile);
    for (size_t k = 0; k < profile.size(); ++k) {
        EXPECT_NEAR(radiusOf(profile[k]), 2.5f, 1e-5f) << k;
        // The stored normal is the sum of the two edges after point k, which on a circle points
        // exactly at point k + 1.
        const ProfilePoint& next = profile[(k + 1) % profile.size()];
        EXPECT_NEAR(profile[k].nx, next.x / 2.5f, 1e-5f) << k;
        EXPECT_NEAR(profile[k].ny, next.y / 2.5f, 1e-5f) << k;
    }
}

TEST(TubeGeometry, SuperformulaWithZeroDenominatorGivesRadiusZero) {
    // Infinite a and b: both terms vanish, g is 0.
    const float inf = std::numeric_limits<float>::infinity();
    Superformula flat{inf, inf, 1, 1, 1, 1};
    EXPECT_EQ(flat.radius(0.3f), 0.0f);
}

TEST(TubeGeometry, ClosedProfileRepeatsItsFirstPointAndNormal) {
    std::vector<ProfilePoint> profile;
    buildClosedProfile(Superformula{1, 1, 0, 2, 2, 2}, 1.0f, 9, profile);
    ASSERT_EQ(profile.size(), 9u);
    EXPECT_NEAR(profile[8].x, profile[0].x, 1e-6f);
    EXPECT_NEAR(profile[8].y, profile[0].y, 1e-6f);
    EXPECT_EQ(profile[8].nx, profile[0].nx);
    EXPECT_EQ(profile[8].ny, profile[0].ny);
    // Eight real edges of 45 degrees: the normal of point 0 lies on point 1's direction.
    EXPECT_NEAR(profile[0].nx, std::cos(std::numbers::pi_v<float> / 4), 1e-5f);
    EXPECT_NEAR(profile[0].ny, std::sin(std::numbers::pi_v<float> / 4), 1e-5f);
    // Point 7's pair of edges is edge 7 and the repeated edge 0.
    float nx = profile[7].nx, ny = profile[7].ny;
    EXPECT_NEAR(std::hypot(nx, ny), 1.0f, 1e-5f);
    EXPECT_NEAR(nx, 1.0f, 1e-5f);
    EXPECT_NEAR(ny, 0.0f, 1e-5f);
}

TEST(TubeGeometry, IndicesFollowTheRingAndCapLayout) {
    std::vector<uint16_t> indices(tubeIndexCount(3, 2));
    writeTubeIndices(3, 2, indices.data());
    std::vector<uint16_t> expected = {
        0, 1, 4, 0, 4, 3,  1, 2, 5, 1, 5, 4,  2, 0, 3, 2, 3, 5,  // the one band between two rings
        9, 8, 6,  9, 7, 8,  9, 6, 7,                             // start cap, f = 3 down to 1
        13, 10, 11,  13, 11, 12,  13, 12, 10,                    // end cap
    };
    EXPECT_EQ(indices, expected);

    std::vector<uint32_t> wide(tubeIndexCount(3, 2));
    writeTubeIndices(3, 2, wide.data());
    EXPECT_TRUE(std::equal(wide.begin(), wide.end(), expected.begin()));
}

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Rings written for a list of centres; returns the rings' vertices.
std::vector<GeneratedVertex> sweep(const std::vector<Vector3>& centres) {
    std::vector<ProfilePoint> profile;
    buildOpenProfile(Superformula{1, 1, 0, 2, 2, 2}, 1.0f, 6, profile);
    std::vector<GeneratedVertex> out(centres.size() * 6);
    TubeFrame frame;
    frame.start(centres[0], centres[1]);
    for (size_t i = 0; i < centres.size(); ++i)
        frame.writeRing(centres[i], 0.5f, profile.data(), 6, 0.2f, float(i), out.data() + 6 * i);
    return out;
}

TEST(TubeGeometry, DegeneratePathsKeepFiniteRingsOfTheRightRadius) {
    struct Case {
        const char* name;
        std::vector<Vector3> centres;
    };
    const Case cases[] = {
        // Tangent parallel to the reference vector first + before (a line through the origin).
        {"parallel to reference", {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}},
        {"through the origin", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        {"coincident start", {{1, 2, 3}, {1, 2, 3}, {1, 2, 4}, {1, 3, 5}}},
        {"standing still in the middle", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
        {"never moving", {{4, 4, 4}, {4, 4, 4}, {4, 4, 4}}},
        // The side vector X becomes the tangent: the frame swings to follow it.
        {"turning onto the side vector", {{0, 0, 5}, {0, 0, 6}, {0, 0, 7}, {1, 0, 7}, {0, 1, 7}, {-5, 1, 7}}},
        {"reversing", {{0, 0, 1}, {0, 0, 2}, {0, 0, 1}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<GeneratedVertex> rings = sweep(c.centres);
        for (size_t i = 0; i < rings.size(); ++i) {
            ASSERT_TRUE(finite(rings[i].position) && finite(rings[i].normal)) << c.name << " vertex " << i;
            EXPECT_NEAR((rings[i].position - c.centres[i / 6]).length(), 0.5f, 1e-5f) << c.name << " " << i;
            EXPECT_NEAR(rings[i].normal.length(), 1.0f, 1e-5f) << c.name << " " << i;
        }
    }
}

TEST(TubeGeometry, RingsStandPerpendicularToTheStep) {
    std::vector<Vector3> centres = {{0, 0, 0}, {1, 0.5f, 0}, {2, 1.5f, 0.5f}, {3, 3, 1}};
    std::vector<GeneratedVertex> rings = sweep(centres);
    for (size_t i = 1; i < centres.size(); ++i) {
        Vector3 tangent = (centres[i] - centres[i - 1]).normalized();
        for (size_t k = 0; k < 6; ++k) {
            const GeneratedVertex& vertex = rings[6 * i + k];
            EXPECT_NEAR((vertex.position - centres[i]).dot(tangent), 0.0f, 1e-5f);
            EXPECT_NEAR(vertex.normal.dot(tangent), 0.0f, 1e-5f);
        }
    }
}

}  // namespace
}  // namespace selvara
