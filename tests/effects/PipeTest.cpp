/*
 * Checks the tube generator without a GL context: how many rings, vertices and indices a range
 * gives, where the vertices lie, and which way the triangles face. Small path classes supply a
 * centre and a radius for each t, and the build helper sizes the arrays from the ring count before
 * the generator fills them. The tests then pick vertices by the layout they rely on: ring after
 * ring, then the start cap and the end cap, each with its centre last.
 */
#include "effects/Pipe.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace selvara {
namespace {

using greyfern::Vector3;

// A gentle helix whose radius swells along t.
struct HelixPath : PipeFunctor {
    // Returns the centre and hands the radius back through the reference. The radius is large at
    // late times: 0.2 + 3.66 = 3.86 at t = 366.
    Vector3 evaluate(float t, float& radius) override {
        radius = 0.2f + 0.01f * t;
        return {std::cos(t * 0.7f) * 3.0f, t * 0.5f, std::sin(t * 0.7f) * 3.0f};
    }
};

// A straight path of constant radius 1, for which ring positions can be worked out by hand.
struct LinePath : PipeFunctor {
    Vector3 from, direction;
    LinePath(Vector3 f, Vector3 d) : from(f), direction(d) {}
    Vector3 evaluate(float t, float& radius) override {
        radius = 1.0f;
        return from + direction * t;
    }
};

struct Built {
    std::vector<GeneratedVertex> vertices;
    std::vector<uint16_t> indices;
};

// The generator is given t0 and t1 and no array sizes, so the arrays must be sized from the ring
// count of the same range. The range must give at least two rings, and few enough for 16-bit
// indices.
Built build(Pipe& pipe, PipeFunctor& path, float t0, float t1) {
    uint32_t rings = pipe.ringCount(t0, t1);
    Built built;
    built.vertices.resize(tubeVertexCount(pipe.sides, rings));
    built.indices.resize(tubeIndexCount(pipe.sides, rings));
    pipe.generate(path, t0, t1, built.vertices.data(), built.indices.data());
    return built;
}

TEST(Pipe, VirusPathSettingGivesSixtyFourRingsAndShortIndices) {
    Pipe pipe;
    pipe.segmentsPerUnit = 8;
    HelixPath path;
    ASSERT_EQ(pipe.ringCount(366, 374), 64u);
    EXPECT_EQ(tubeVertexCount(pipe.sides, 64), 530u);
    EXPECT_EQ(tubeIndexCount(pipe.sides, 64), 3072u);
    EXPECT_FALSE(pipe.needsLongIndices(64));

    Built built = build(pipe, path, 366, 374);
    // Checked against the vertex count because an index past it would read outside the vertex
    // buffer when drawn.
    for (uint16_t index : built.indices) ASSERT_LT(index, 530);
    for (const GeneratedVertex& v : built.vertices) {
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
        ASSERT_NEAR(v.normal.length(), 1.0f, 1e-5f);
    }
}

TEST(Pipe, LongTubesSwitchToThirtyTwoBitIndices) {
    Pipe pipe;
    pipe.sides = 16;
    // 6 * 16 * 682 = 65472 still fits, 683 rings give 65568 indices.
    EXPECT_FALSE(pipe.needsLongIndices(682));
    // One ring more adds 6 * 16 = 96 indices and carries the count over the 16-bit limit.
    EXPECT_TRUE(pipe.needsLongIndices(683));
}

// The ring count is cut down, not rounded: 0.4 units * 4 = 1.6 leaves one ring, which is reported
// as 0, while 0.5 * 4 gives exactly 2. A reversed range gives 0 as well, without wrapping round to
// a huge unsigned number.
TEST(Pipe, FewerThanTwoRingsBuildNothing) {
    Pipe pipe;  // four rings per unit
    EXPECT_EQ(pipe.ringCount(0.0f, 0.4f), 0u);
    EXPECT_EQ(pipe.ringCount(0.0f, 0.5f), 2u);
    EXPECT_EQ(pipe.ringCount(1.0f, 0.0f), 0u);
}

TEST(Pipe, TextureRunsFromSeamToSeamAndAlongTheWholeTube) {
    Pipe pipe;
    pipe.setRepeat(2.0f, 3.0f);
    pipe.segmentsPerUnit = 8;
    HelixPath path;
    Built built = build(pipe, path, 0, 2);
    // Two units at 8 rings each.
    const uint32_t n = pipe.sides, d = 16;
    for (uint32_t i = 0; i < d; ++i) {
        // Within a ring u starts at 0 and reaches the full repeat at the last vertex. Along the
        // tube v reaches its repeat at the last ring, hence the division by d - 1: ring 5 of 16
        // has v = 3 * 5 / 15 = 1.
        EXPECT_FLOAT_EQ(built.vertices[i * n].u, 0.0f);
        EXPECT_FLOAT_EQ(built.vertices[i * n + n - 1].u, 2.0f);
        EXPECT_FLOAT_EQ(built.vertices[i * n].v, 3.0f * i / (d - 1));
    }
    // Zero and negative repeats are raised to 0.0001, so the stored values stay positive.
    pipe.setRepeat(0.0f, -1.0f);
    EXPECT_EQ(pipe.uRepeat, 0.0001f);
    EXPECT_EQ(pipe.vRepeat, 0.0001f);
}

TEST(Pipe, CapsCloseBothEndsFacingOutwards) {
    Pipe pipe;
    pipe.sides = 6;
    pipe.m = 0;  // a circle, so that the cap centres sit on the path
    pipe.n1 = pipe.n2 = pipe.n3 = 2;
    LinePath path({1, 2, 3}, {0, 0, 1});  // along +z, away from the origin's reference direction
    Built built = build(pipe, path, 0, 1);  // 4 rings
    // The tube's vertices take 0 to 23. The start cap follows with its ring at 24 to 29 and centre
    // at 30, then the end cap at 31 to 36 with centre 37.
    const uint32_t n = 6, d = 4, c1 = d * n, c2 = c1 + n + 1;
    const Vector3 t(0, 0, 1);
    for (uint32_t s = 0; s < n; ++s) {
        // The start cap takes its ring in reverse order, since it faces against the path; the end
        // cap keeps the order. Both have vertices of their own because their normals point along
        // the path, unlike those of the wall.
        EXPECT_EQ(built.vertices[c1 + s].position, built.vertices[n - 1 - s].position);
        EXPECT_EQ(built.vertices[c1 + s].normal, -t);
        EXPECT_EQ(built.vertices[c2 + s].position, built.vertices[(d - 1) * n + s].position);
        EXPECT_EQ(built.vertices[c2 + s].normal, t);
    }
    Vector3 startCentre = built.vertices[c1 + n].position, endCentre = built.vertices[c2 + n].position;
    EXPECT_NEAR((startCentre - Vector3(1, 2, 3)).length(), 0.0f, 1e-5f);
    // Four rings over one unit lie at t = 0, 0.25, 0.5 and 0.75. The last ring stops one step
    // short of t1, so the end cap is at z = 3.75 and not at 4.
    EXPECT_NEAR((endCentre - Vector3(1, 2, 3.75f)).length(), 0.0f, 1e-5f);
    EXPECT_NEAR(built.vertices[c2 + n].v, 4.0f, 1e-6f);

    // Every triangle, caps included, is counter-clockwise seen from outside (front faces under the
    // usual culling): its face normal points away from the middle of the tube.
    int agreeing = 0, total = 0;
    for (size_t i = 0; i < built.indices.size(); i += 3) {
        const Vector3& a = built.vertices[built.indices[i]].position;
        const Vector3& b = built.vertices[built.indices[i + 1]].position;
        const Vector3& c = built.vertices[built.indices[i + 2]].position;
        Vector3 face = (b - a).cross(c - a);
        Vector3 middle = (a + b + c) / 3.0f;
        // The tube runs from z = 3 to 3.75, so this point is its middle. The shape is convex, so a
        // face normal with a positive dot product here does point outwards.
        Vector3 outward = middle - Vector3(1, 2, 3.375f);
        agreeing += face.dot(outward) > 0.0f ? 1 : 0;
        ++total;
    }
    EXPECT_EQ(agreeing, total);
}

TEST(Pipe, RingsFollowTheRadiusOfThePath) {
    Pipe pipe;
    pipe.a = pipe.b = 1;
    pipe.m = 0;
    pipe.n1 = pipe.n2 = pipe.n3 = 2;
    pipe.scale = 2.0f;
    HelixPath path;
    Built built = build(pipe, path, 1, 3);
    // Two units at four rings each make eight rings, 0.25 apart, starting at t = 1.
    float dt = 2.0f / 8.0f;
    for (uint32_t i = 0; i < 8; ++i) {
        float radius;
        // With a circular cross-section each ring vertex is at scale times the path's radius from
        // the centre: at t = 1 that is 2 * 0.21 = 0.42.
        Vector3 centre = path.evaluate(1 + dt * i, radius);
        for (uint32_t k = 0; k < pipe.sides; ++k)
            EXPECT_NEAR((built.vertices[i * 8 + k].position - centre).length(), 2.0f * radius, 1e-4f);
    }
}

TEST(Pipe, PathThroughTheOriginAlongItsReferenceStaysFinite) {
    Pipe pipe;
    // The centres lie on the line through the origin that the path itself follows. Position and
    // direction are parallel, so a side vector taken from their cross product would have no length
    // and normalising it could give NaN.
    LinePath path({0, 0, 0}, {0, 1, 0});
    Built built = build(pipe, path, 1, 2);
    for (const GeneratedVertex& v : built.vertices) {
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.normal.x) && std::isfinite(v.normal.z));
        EXPECT_NEAR(v.normal.length(), 1.0f, 1e-5f);
    }
    // Finite is not enough: the first vertex must also be a full radius of 1 away from the y axis,
    // which a collapsed frame would miss.
    EXPECT_NEAR(std::hypot(built.vertices[0].position.x, built.vertices[0].position.z), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace selvara
