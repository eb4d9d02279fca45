/*
 * Checks the flat strips that the road generator makes from direction strings, without GL. A
 * helper sets up a road, gives it an array of its vertex budget and cuts that to the count
 * written; the tests compare the pairs of left and right edge vertices with positions worked out
 * by hand. They go from straight runs and corners to diagonals, stretched steps, reversals and
 * curves, and end with two long roads checked only for general properties. Vertices come in pairs,
 * so an even index is a left edge and the next one its right edge.
 */
#include "effects/Road.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace selvara {
namespace {

// Holds only what differs between vertices. Height 0 and the downward normal are the same for the
// whole strip, and expectVertices checks them itself.
struct Expected {
    float x, z, u, v;
};

// The budget is an upper bound taken from the string alone, and generate returns how many vertices
// it wrote. Cutting the array to that number lets the tests compare sizes directly.
std::vector<GeneratedVertex> generate(const std::string& directions, float step, float halfWidth,
                                      uint32_t* budget = nullptr) {
    Road road;
    road.directions = directions;
    road.step = step;
    road.halfWidth = halfWidth;
    std::vector<GeneratedVertex> out(road.vertexBudget());
    if (budget) *budget = road.vertexBudget();
    out.resize(road.generate(out.data(), static_cast<uint32_t>(out.size())));
    return out;
}

void expectVertices(const std::vector<GeneratedVertex>& got, const std::vector<Expected>& want,
                    const std::string& label) {
    // A wrong size ends this helper before it indexes past the shorter array. It does not end the
    // calling test, so the remaining cases still run; the label tells them apart.
    ASSERT_EQ(got.size(), want.size()) << label;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].position.x, want[i].x, 1e-5f) << label << " vertex " << i;
        EXPECT_EQ(got[i].position.y, 0.0f) << label << " vertex " << i;
        EXPECT_NEAR(got[i].position.z, want[i].z, 1e-5f) << label << " vertex " << i;
        // Compared exactly, since u is either 0 on the left edge or 1 on the right, while v is
        // computed along the road.
        EXPECT_EQ(got[i].u, want[i].u) << label << " vertex " << i;
        EXPECT_NEAR(got[i].v, want[i].v, 1e-5f) << label << " vertex " << i;
        EXPECT_EQ(got[i].normal, greyfern::Vector3(0, -1, 0)) << label << " vertex " << i;
    }
}

TEST(Road, DirectionStringsGiveTheirStrips) {
    struct Case {
        std::string directions;
        std::vector<Expected> vertices;
    };
    // One step up is one unit along +z. The pairs sit 0.1 to either side of the path, and v is the
    // distance travelled.
    const std::vector<Expected> oneUp = {{-0.1f, 0, 0, 0}, {0.1f, 0, 1, 0}, {-0.1f, 1, 0, 1}, {0.1f, 1, 1, 1}};
    const std::vector<Expected> twoUp = {{-0.1f, 0, 0, 0}, {0.1f, 0, 1, 0}, {-0.1f, 1, 0, 1},
                                         {0.1f, 1, 1, 1},  {-0.1f, 2, 0, 2}, {0.1f, 2, 1, 2}};
    // In the "u r" case the corner pair is mitred: the outer edges x = -0.1 and z = 1.1 meet at
    // (-0.1, 1.1), the inner ones at (0.1, 0.9), and v follows with 1.1 and 0.9. The end pair is
    // back at v = 2 on both sides. Strings without a usable step give no vertices at all, not even
    // the starting pair.
    const Case cases[] = {
        {"u", oneUp},
        {"u u", twoUp},  // the blank is an unknown character inside a straight run
        {"uu", twoUp},
        {"mu", oneUp},  // a leading "m" is ignored
        {"u r",
         {{-0.1f, 0, 0, 0}, {0.1f, 0, 1, 0}, {-0.1f, 1.1f, 0, 1.1f}, {0.1f, 0.9f, 1, 0.9f}, {1, 1.1f, 0, 2},
          {1, 0.9f, 1, 2}}},
        {"", {}},
        {"xyz", {}},
        // A diagonal without two more characters is skipped; the step after it still counts.
        {"uCu", twoUp},
        {"uuC", twoUp},
    };
    for (const Case& c : cases) expectVertices(generate(c.directions, 1.0f, 0.1f), c.vertices, "\"" + c.directions + "\"");
}

// The starting pair plus one pair for the step: 2 + 2 = 4, with nothing left over.
TEST(Road, SingleStepFillsItsBudgetExactly) {
    uint32_t budget = 0;
    EXPECT_EQ(generate("u", 1.0f, 0.1f, &budget).size(), 4u);
    EXPECT_EQ(budget, 4u);
}

TEST(Road, RepeatedDiagonalStretchesInsteadOfTurning) {
    uint32_t budget = 0;
    // Each "Cul" goes one up and one left in a single diagonal, so two of them lead from (0, 0) to
    // (-2, 2). Six letters reserve 2 + 2 * 6 = 14 vertices, but the second diagonal only moves the
    // end pair of the first, so four are written.
    std::vector<GeneratedVertex> strip = generate("CulCul", 1.0f, 0.1f, &budget);
    EXPECT_EQ(budget, 14u);
    ASSERT_EQ(strip.size(), 4u);
    // Half the width split over both axes: 0.1 / 1.414 is about 0.071.
    float h = 0.1f / std::sqrt(2.0f);
    // The end pair sits across (-2, 2), its side vector (1, 1) / sqrt 2.
    EXPECT_NEAR(strip[2].position.x, -2 - h, 1e-5f);
    EXPECT_NEAR(strip[2].position.z, 2 - h, 1e-5f);
    EXPECT_NEAR(strip[3].position.x, -2 + h, 1e-5f);
    EXPECT_NEAR(strip[3].position.z, 2 + h, 1e-5f);
    // A diagonal adds 1 to v although it is longer than 1, so two of them end at 2.
    EXPECT_FLOAT_EQ(strip[2].v, 2.0f);
    EXPECT_FLOAT_EQ(strip[3].v, 2.0f);
}

TEST(Road, MStretchesTheLastStep) {
    // The "r" leads to (1, 0) and the "m" moves that end on to (2, 0) without adding a pair. The
    // left edge of a road going to +x is on the +z side.
    std::vector<GeneratedVertex> strip = generate("rm", 1.0f, 0.25f);
    ASSERT_EQ(strip.size(), 4u);
    EXPECT_FLOAT_EQ(strip[2].position.x, 2.0f);
    EXPECT_FLOAT_EQ(strip[2].position.z, 0.25f);
    EXPECT_FLOAT_EQ(strip[2].v, 2.0f);
    // A step after the stretch continues straight on: the collinear edges need no mitre.
    strip = generate("rmr", 1.0f, 0.25f);
    // Three pairs: the start, the stretched end at x = 2 and the next step at x = 3.
    ASSERT_EQ(strip.size(), 6u);
    for (const GeneratedVertex& v : strip) ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.z));
    EXPECT_FLOAT_EQ(strip[2].position.x, 2.0f);
    EXPECT_FLOAT_EQ(strip[2].v, 2.0f);
    EXPECT_FLOAT_EQ(strip[4].position.x, 3.0f);
    EXPECT_FLOAT_EQ(strip[4].v, 3.0f);
}

TEST(Road, ReversalKeepsTheCornerPairAndStaysFinite) {
    // The edges before and after a reversal are parallel and never meet, so there is no mitre
    // point to compute. The turn adds its end pair as usual: three steps and the start make 8
    // vertices.
    std::vector<GeneratedVertex> strip = generate("uud", 1.0f, 0.1f);
    ASSERT_EQ(strip.size(), 8u);
    for (const GeneratedVertex& v : strip)
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.z) && std::isfinite(v.v));
    // The pair at (0, 2) is where the straight run left it; the road folds back to (0, 1).
    EXPECT_FLOAT_EQ(strip[4].position.x, -0.1f);
    EXPECT_FLOAT_EQ(strip[4].position.z, 2.0f);
    EXPECT_FLOAT_EQ(strip[4].v, 2.0f);
    EXPECT_FLOAT_EQ(strip[6].position.z, 1.0f);
    // Going back still adds length, so v rises to 3 although z falls to 1.
    EXPECT_FLOAT_EQ(strip[6].v, 3.0f);
}

TEST(Road, CurveFollowsAQuarterCircle) {
    uint32_t budget = 0;
    std::vector<GeneratedVertex> strip = generate("rcru", 1.0f, 0.1f, &budget);
    // The curve letter reserves 16 vertices for its eight pairs, and the three step letters two
    // each on top of the starting pair: 24 in all, of which 20 are used.
    EXPECT_EQ(budget, 2 + 2 * 3 + 16u);
    ASSERT_EQ(strip.size(), 4u + 16u);
    // Pairs 2..9 lie on the circle about (1, 1), from (1, 0) to (2, 1), each pair across the path.
    for (int k = 0; k < 8; ++k) {
        // The first four vertices belong to the straight step to (1, 0). The curve's first pair
        // lies at that same point again, so v is 1 there too.
        const GeneratedVertex& left = strip[4 + 2 * k];
        const GeneratedVertex& right = strip[5 + 2 * k];
        float cx = (left.position.x + right.position.x) / 2, cz = (left.position.z + right.position.z) / 2;
        // Starts at 270 degrees, below the centre, and spreads 90 degrees over seven gaps, which
        // gives steps of pi / 14. At k = 7 the angle is a full turn and the point is (2, 1).
        float theta = 1.5f * 3.14159265f + k * 3.14159265f / 14;
        EXPECT_NEAR(cx, 1 + std::cos(theta), 1e-5f) << k;
        EXPECT_NEAR(cz, 1 + std::sin(theta), 1e-5f) << k;
        float halfWidth = std::hypot(left.position.x - cx, left.position.z - cz);
        EXPECT_NEAR(halfWidth, 0.1f, 1e-5f) << k;
        // The edge points lie on the radius: 0.9 and 1.1 from the centre.
        float rl = std::hypot(left.position.x - 1, left.position.z - 1);
        float rr = std::hypot(right.position.x - 1, right.position.z - 1);
        // Taking the smaller and larger distance leaves open which edge is the inner one.
        EXPECT_NEAR(std::min(rl, rr), 0.9f, 1e-5f) << k;
        EXPECT_NEAR(std::max(rl, rr), 1.1f, 1e-5f) << k;
        // v grows by 1 over the whole arc, although the arc is pi / 2 long.
        EXPECT_NEAR(left.v, 1 + k / 7.0f, 1e-5f) << k;
    }
    // An unsupported letter pair and a diagonal that does not move write nothing.
    EXPECT_EQ(generate("cuu", 1.0f, 0.1f).size(), 0u);
    // The two straight steps remain, as in "uu": three pairs.
    EXPECT_EQ(generate("uCudu", 1.0f, 0.1f).size(), 6u);
}

TEST(Road, IntroRoadsStayWithinBudgetAndFinite) {
    // Capital C marks diagonals; neither string holds a curve, so the path's points stay on whole
    // grid positions.
    const char* roads[] = {"uluCluuCluldldCdrrdCdrrdrrCruuuruCrur", "rrdCdlCdllullCluuurrCrurruurddCdrrrrr"};
    for (const char* directions : roads) {
        uint32_t budget = 0;
        std::vector<GeneratedVertex> strip = generate(directions, 1.0f, 0.1f, &budget);
        EXPECT_LE(strip.size(), budget);
        EXPECT_GT(strip.size(), 20u);
        float lastV = -1;
        for (size_t i = 0; i < strip.size(); ++i) {
            const GeneratedVertex& v = strip[i];
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.z) && std::isfinite(v.v));
            // Edge points lie off the grid by the half width of 0.1, and further at mitred
            // corners. 0.3 leaves room for sharp turns but still catches a mitre that shoots far
            // out.
            ASSERT_NEAR(v.position.x, std::round(v.position.x), 0.3f) << directions << " " << i;
            // Looks at the left edge alone, as the two edges of a corner pair differ in v. A mitre
            // may pull v back a little, as with 0.9 in place of 1 on an inner corner, hence the
            // slack of 0.3.
            if (i % 2 == 0) {
                EXPECT_GT(v.v, lastV - 0.3f) << directions << " " << i;
                lastV = v.v;
            }
        }
    }
}

}  // namespace
}  // namespace selvara
