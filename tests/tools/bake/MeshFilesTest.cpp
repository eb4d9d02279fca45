// The meshes as their users need them: the ranges each part draws, sound indices, real tangents, and
// file images that follow the mesh format byte for byte.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/MeshBuilder.h"
#include "common/Shapes.h"
#include "meshes/Meshes.h"
#include "meshes/RobotLayout.h"
#include "meshes/Terrain.h"
#include "meshes/TextWords.h"

namespace selvara::bake {
namespace {

// The meshes are designed once, on first use, and shared by the tests, which therefore must treat
// them as read-only.
const std::vector<NamedMesh>& meshes() {
    static const std::vector<NamedMesh> list = designMeshes();
    return list;
}

// Finds a mesh by file name. A missing name records a failure but does not stop the test, and the
// caller gets an empty builder that lives as long as the program, so the returned reference stays
// valid.
const MeshBuilder& mesh(const std::string& name) {
    for (const NamedMesh& m : meshes())
        if (m.name == name) return m.mesh;
    ADD_FAILURE() << name;
    static MeshBuilder none;
    return none;
}

// Compares exact range counts, because the parts draw ranges by number. Adding, removing or
// splitting a range in a mesh means changing this table too.
TEST(MeshFiles, EachMeshHasTheRangesItsPartsDraw) {
    const std::map<std::string, int> expected = {
        {"bell-1.rmsh", 6},   {"box-1.rmsh", 3},        {"cbells-1.rmsh", 2},    {"pincushion_box-1.rmsh", 6},
        {"proom-1.rmsh", 4},  {"wall-1.rmsh", 1},       {"terrain-1.rmsh", 1},   {"text-1.rmsh", 30},
        {"hexagon-1.rmsh", 2}, {"virus-1.rmsh", 2},     {"rails-1.rmsh", 1},     {"pinnedyr-1.rmsh", 1},
        {"mirelingish_too-1.rmsh", 1}, {"dome-1.rmsh", 1}, {"robot-1.rmsh", 66}, {"mogop-1.rmsh", 1},
        {"pbox-1.rmsh", 1},   {"pselvara1-1.rmsh", 7}};
    ASSERT_EQ(meshes().size(), expected.size());
    for (const NamedMesh& m : meshes()) {
        // Fatal, so that the lookup on the next line cannot throw for a mesh that is not in the
        // table.
        ASSERT_TRUE(expected.count(m.name)) << m.name;
        EXPECT_EQ(m.mesh.rangeCount(), expected.at(m.name)) << m.name;
    }
    EXPECT_EQ(static_cast<int>(TextWords.size()), 30);
    EXPECT_EQ(static_cast<int>(robotParts().size()), RobotPartCount);
}

TEST(MeshFiles, RangesAreNonEmptyTriangleListsWithinTheVertices) {
    for (const NamedMesh& m : meshes()) {
        const auto& indices = m.mesh.indexList();
        for (const MeshRangeRecord& r : m.mesh.rangeList()) {
            ASSERT_GT(r.indexCount, 0) << m.name;
            EXPECT_EQ(r.indexCount % 3, 0) << m.name;
            EXPECT_EQ(r.primitive, 4) << m.name;  // GL_TRIANGLES
            // The limits start reversed, so the first index read sets both of them.
            uint32_t lo = UINT32_MAX, hi = 0;
            for (int i = r.firstIndex; i < r.firstIndex + r.indexCount; ++i) {
                lo = std::min(lo, indices[i]);
                hi = std::max(hi, indices[i]);
            }
            // The recorded limits must be exact, not merely wide enough: a range using vertices 4
            // to 9 may not claim 0 to 20.
            EXPECT_EQ(static_cast<uint32_t>(r.minVertex), lo) << m.name;
            EXPECT_EQ(static_cast<uint32_t>(r.maxVertex), hi) << m.name;
            // Checking the highest index is enough to show that the range stays inside the vertex
            // list.
            EXPECT_LT(hi, m.mesh.vertexCount()) << m.name;
        }
    }
}

TEST(MeshFiles, CompactLathesCloseOnTheAxisWithoutHolesAndOneVertexPerPole) {
    // A sphere and a pin head: every edge (by position, so the texture seam counts as joined) is
    // shared by exactly two triangles, and each point of the profile on the axis is one vertex.
    const float r = 0.9f;
    std::vector<ProfilePoint> sphere;
    // Seven points from the lower pole to the upper one, 30 degrees apart. The two ends are set to
    // radius 0 outright, since the cosine of a rounded quarter turn is not exactly zero and the
    // lathe would not see a pole.
    for (int i = 0; i <= 6; ++i) {
        float a = -3.14159265f / 2 + 3.14159265f * i / 6;
        sphere.push_back({i == 0 || i == 6 ? 0.0f : r * std::cos(a), r * std::sin(a)});
    }
    const std::vector<ProfilePoint> head = {{0.0f, 0.8f}, {0.8f, 0.82f}, {0.85f, 0.9f}, {0.7f, 0.98f}, {0.0f, 1.0f}};
    for (const auto& profile : {sphere, head}) {
        MeshBuilder b;
        b.beginRange();
        addCompactLathe(b, profile, 8);
        b.endRange();
        // Eight segments need nine vertices around, as the seam is stored twice for its two
        // texture coordinates, while each pole is one vertex. The sphere gives 5 * 9 + 2 = 47 and
        // the pin head 3 * 9 + 2 = 29.
        EXPECT_EQ(b.vertexCount(), (profile.size() - 2) * 9 + 2);
        // Identifies a vertex by its position rounded to a ten-thousandth, so the two copies along
        // the seam compare equal in spite of rounding.
        auto key = [&](uint32_t index) {
            const Vector3& p = b.vertexList()[index].position;
            return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
        };
        std::map<std::pair<decltype(key(0)), decltype(key(0))>, int> edges;
        const auto& idx = b.indexList();
        for (size_t i = 0; i + 2 < idx.size(); i += 3)
            for (int e = 0; e < 3; ++e) {
                // The remainder closes the triangle, pairing corner 2 with corner 0. Ordering the
                // two ends makes neighbouring triangles, which run along their common edge in
                // opposite directions, count the same key.
                auto a = key(idx[i + e]), c = key(idx[i + (e + 1) % 3]);
                ++edges[{std::min(a, c), std::max(a, c)}];
            }
        int open = 0;
        // One use means a hole beside the edge, and three or more mean overlapping surfaces; both
        // count as open.
        for (const auto& [edge, uses] : edges) open += uses != 2;
        EXPECT_EQ(open, 0) << profile.size() << " profile points";
    }
}

TEST(MeshFiles, FarPinShapesCoverWhatTheNearOnesDoWithFewerTrianglesAndNoneFacingAwayFromTheBoardsCameras) {
    // Ranges 4 and 5 stand in for 0 and 1 where a cell is a few pixels wide: seen from the front (+z)
    // they must cover at least the area the near shapes do (the field's brightness is its coverage)
    // and not much more (the far sphere is widened 6 % past the same area, as its flatter facets
    // shade darker), with fewer triangles. No pin triangle may face away from every eye 16 degrees or
    // more in front of the board.
    const MeshBuilder& pins = mesh("pincushion_box-1.rmsh");
    // Fatal because the pairs below index ranges up to 5.
    ASSERT_GE(pins.rangeCount(), 6);
    const auto& idx = pins.indexList();
    const auto& vertices = pins.vertexList();
    struct Measure {
        int triangles = 0;
        double frontArea = 0.0;
        int facingAway = 0;
    };
    // Walks one range and sums its triangles, the area they show to a viewer straight in front,
    // and those that no permitted eye could see.
    auto measure = [&](int range) {
        Measure m;
        const MeshRangeRecord& r = pins.rangeList()[size_t(range)];
        const float elevation = 16.0f * 3.14159265f / 180.0f;
        for (int i = r.firstIndex; i + 2 < r.firstIndex + r.indexCount; i += 3) {
            const Vector3 &a = vertices[idx[size_t(i)]].position, &b = vertices[idx[size_t(i) + 1]].position,
                          &c = vertices[idx[size_t(i) + 2]].position;
            const Vector3 face = (b - a).cross(c - a);
            ++m.triangles;
            // The cross product is twice as long as the triangle's area, so half its z is the area
            // projected on the board. Faces turned away are left out, as they would otherwise
            // subtract from the coverage.
            if (face.z > 0.0f) m.frontArea += 0.5 * face.z;
            // The left side is the largest dot product between the face and a view direction 16
            // degrees off the board, whatever its heading. A face pointing straight back gives
            // about -0.28 and is counted; one pointing sideways gives about 0.96 and is not. If
            // this is not positive, steeper views cannot see the face either. A triangle without
            // area gives 0 and is counted too.
            if (std::hypot(face.x, face.y) * std::cos(elevation) + face.z * std::sin(elevation) <= 0.0f) ++m.facingAway;
        }
        return m;
    };
    // Each near range is paired with the far range that replaces it.
    for (auto [nearRange, farRange] : {std::pair{0, 4}, std::pair{1, 5}}) {
        SCOPED_TRACE(farRange);
        const Measure near = measure(nearRange), far = measure(farRange);
        EXPECT_LT(far.triangles, near.triangles);
        EXPECT_GE(far.frontArea / near.frontArea, 0.995) << near.frontArea << " " << far.frontArea;
        EXPECT_LE(far.frontArea / near.frontArea, 1.08) << near.frontArea << " " << far.frontArea;
        if (nearRange == 0) {
            EXPECT_EQ(near.facingAway, 0);
            EXPECT_EQ(far.facingAway, 0);
        }
    }
}

TEST(MeshFiles, NormalsAndTangentsAreUnitAndOrthogonal) {
    for (const NamedMesh& m : meshes()) {
        int bad = 0;
        for (const MeshVertex& v : m.mesh.vertexList()) {
            Vector3 t(v.tangent[0], v.tangent[1], v.tangent[2]);
            // The conditions are joined into one truth value, so a vertex adds at most one however
            // many it breaks. The fourth tangent component is a sign and must be exactly 1 or -1,
            // with no tolerance.
            bad += std::fabs(v.normal.length() - 1.0f) > 1e-3f || std::fabs(t.length() - 1.0f) > 1e-3f ||
                   std::fabs(t.dot(v.normal)) > 1e-3f || std::fabs(std::fabs(v.tangent[3]) - 1.0f) > 0.0f;
        }
        EXPECT_EQ(bad, 0) << m.name;
    }
}

TEST(MeshFiles, TrianglesFaceTheWayTheirNormalsPoint) {
    for (const NamedMesh& m : meshes()) {
        const auto& v = m.mesh.vertexList();
        const auto& idx = m.mesh.indexList();
        int against = 0;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            // The direction of this cross product follows from the winding order, which is what
            // decides the front side when drawing.
            Vector3 face = (v[idx[i + 1]].position - v[idx[i]].position).cross(v[idx[i + 2]].position - v[idx[i]].position);
            // The sum of the three normals is used so that one strongly leaning corner on a smooth
            // surface does not condemn the triangle. A triangle without area gives 0 and passes
            // here.
            against += face.dot(v[idx[i]].normal + v[idx[i + 1]].normal + v[idx[i + 2]].normal) < 0.0f;
        }
        EXPECT_EQ(against, 0) << m.name;
    }
}

TEST(MeshFiles, TangentsFollowTheTextureUDirection) {
    // A flat panel in the xy plane with u along +x: the tangent must be +x, the bitangent sign +1.
    MeshBuilder b;
    // The calls go in this order throughout: open a range, add geometry, close it, then compute
    // tangents from the finished triangles.
    b.beginRange();
    addPanel(b, {0, 0, 0}, {2, 0, 0}, {0, 1, 0});
    b.endRange();
    b.computeTangents();
    for (const MeshVertex& v : b.vertexList()) {
        EXPECT_NEAR(v.tangent[0], 1.0f, 1e-6f);
        EXPECT_NEAR(v.tangent[1], 0.0f, 1e-6f);
        EXPECT_EQ(v.tangent[3], 1.0f);
    }
    // Mirrored texture (u running along -x) flips the tangent and keeps the handedness.
    for (MeshVertex& v : b.vertexList()) v.u = 1.0f - v.u;
    // Tangents are not updated when texture coordinates change, so they must be computed again
    // before the checks.
    b.computeTangents();
    EXPECT_NEAR(b.vertexList()[0].tangent[0], -1.0f, 1e-6f);
    // With the tangent reversed, the cross product of normal and tangent points down the y axis,
    // and the sign of -1 turns it up again. The bitangent thus still follows increasing v, which
    // was not mirrored.
    EXPECT_EQ(b.vertexList()[0].tangent[3], -1.0f);
}

// Copies the bytes because the chunks put numbers at offsets that are not multiples of four, where
// a cast pointer could not be read portably. The value comes out in the byte order of the machine.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
    uint16_t v;
    std::memcpy(&v, &b[at], 2);
    return v;
}

// Encodes one triangle with four attribute sets and walks through the image chunk by chunk,
// working out each offset from the sizes before it.
TEST(MeshFiles, FileImageFollowsTheChunkLayout) {
    MeshBuilder b;
    b.beginRange();
    uint32_t a = b.addVertex({0, 0, 0}, {0, 0, 1}, 0, 0), c = b.addVertex({1, 0, 0}, {0, 0, 1}, 1, 0);
    uint32_t d = b.addVertex({0, 1, 0}, {0, 0, 1}, 0, 1);
    b.addTriangle(a, c, d);
    b.endRange();
    b.computeTangents();
    struct Case {
        uint32_t flags;
        int stride;
    };
    // The strides show what the flags cost: adding 0x10 to 0x0F takes 48 bytes to 52, so that bit
    // adds 4, and 0x18 at 12 bytes leaves 8 for 0x08.
    for (Case k : {Case{0x01, 12}, Case{0x0F, 48}, Case{0x18, 12}, Case{0x1F, 52}}) {
        std::vector<uint8_t> bytes = b.encode(k.flags);
        ASSERT_EQ(std::memcmp(bytes.data(), "RMSH", 4), 0);
        EXPECT_EQ(u16(bytes, 4), 0x0101);
        ASSERT_EQ(std::memcmp(&bytes[6], "VTXA", 4), 0);
        EXPECT_EQ(u16(bytes, 10), 0x0101);
        EXPECT_EQ(u32(bytes, 12), k.flags);
        EXPECT_EQ(u32(bytes, 16), 3u);
        // The vertex data starts at 20: 6 bytes of file header, then a tag of 4, a 16-bit field,
        // the flags and the vertex count. With stride 48 the index chunk is at 20 + 144 = 164.
        size_t idx = 20 + 3 * k.stride;
        ASSERT_EQ(std::memcmp(&bytes[idx], "IDX ", 4), 0) << k.flags;
        EXPECT_EQ(u16(bytes, idx + 6), 2);
        EXPECT_EQ(u32(bytes, idx + 8), 3u);
        // The index chunk has 12 bytes before its data, then three indices of 2 bytes. In the same
        // example the range chunk begins at 164 + 12 + 6 = 182.
        size_t ranges = idx + 12 + 3 * 2;
        ASSERT_EQ(std::memcmp(&bytes[ranges], "IBIN", 4), 0);
        EXPECT_EQ(u32(bytes, ranges + 6), 1u);
        // One range record is six 32-bit integers; its last four are the index count, the lowest
        // and highest vertex, and the primitive.
        const int32_t expected[6] = {0, 0, 3, 0, 2, 4};
        EXPECT_EQ(std::memcmp(&bytes[ranges + 10], expected, 24), 0);
        // The record must end the image, so stray padding or a further chunk fails here.
        EXPECT_EQ(bytes.size(), ranges + 10 + 24);
    }
}

// Index 69999 is beyond the 65535 that two bytes can hold, so the encoder has to switch to the
// wider size and say so in the chunk.
TEST(MeshFiles, LargeMeshesUseFourByteIndices) {
    MeshBuilder b;
    b.beginRange();
    for (int i = 0; i < 70000; ++i) b.addVertex({static_cast<float>(i), 0, 0}, {0, 0, 1}, 0, 0);
    b.addTriangle(0, 1, 69999);
    b.endRange();
    std::vector<uint8_t> bytes = b.encode(0x01);
    size_t idx = 20 + 70000 * 12;
    EXPECT_EQ(u16(bytes, idx + 6), 4);
    // The third index lies two entries of 4 bytes into the data, after the 12 bytes of chunk
    // header. Reading it back whole shows that it was not cut to 16 bits.
    EXPECT_EQ(u32(bytes, idx + 12 + 8), 69999u);
}

// Judges the landscape by shares of its vertices: more than 30 % below height 15, more than 3 %
// above 30, and at least one above 38.
TEST(MeshFiles, TerrainHasLowValleysAndSnowyPeaks) {
    const MeshBuilder& terrain = mesh("terrain-1.rmsh");
    int valley = 0, peak = 0;
    float highest = 0.0f;
    for (const MeshVertex& v : terrain.vertexList()) {
        valley += v.position.y < 15.0f;
        peak += v.position.y > 30.0f;
        highest = std::max(highest, v.position.y);
    }
    float n = static_cast<float>(terrain.vertexCount());
    EXPECT_GT(valley / n, 0.3f);
    EXPECT_GT(peak / n, 0.03f);
    EXPECT_GT(highest, 38.0f);
}

TEST(MeshFiles, TerrainListsEveryGridQuadOnceRingByRingFromTheMiddle) {
    // Two triangles a quad, together; each quad once (none lost, none twice), on rings that never
    // come back inwards.
    const MeshBuilder& terrain = mesh("terrain-1.rmsh");
    const std::vector<uint32_t>& indices = terrain.indexList();
    const int n = TerrainCells + 1;
    ASSERT_EQ(indices.size(), size_t(TerrainCells) * TerrainCells * 6);
    std::vector<int> seen(size_t(TerrainCells) * TerrainCells, 0);
    int lastRing = 0;
    for (size_t q = 0; q < indices.size(); q += 6) {
        // Vertices are numbered row by row, so the smallest of a quad's six indices is its low
        // corner, and remainder and quotient give column and row. In a grid of four cells n would
        // be 5, and vertex 7 would be column 2, row 1.
        const uint32_t corner = *std::min_element(indices.begin() + std::ptrdiff_t(q), indices.begin() + std::ptrdiff_t(q + 6));
        const int i = int(corner) % n, k = int(corner) / n;
        // A corner in the last column or row starts no quad, and would index outside the tally
        // below.
        ASSERT_LT(i, TerrainCells);
        ASSERT_LT(k, TerrainCells);
        for (size_t c = q; c < q + 6; ++c) {
            const int ci = int(indices[c]) % n, ck = int(indices[c]) / n;
            EXPECT_TRUE((ci == i || ci == i + 1) && (ck == k || ck == k + 1)) << "quad " << q / 6;
        }
        ++seen[size_t(k * TerrainCells + i)];
        const int ring = terrainQuadRing(i, k);
        EXPECT_GE(ring, lastRing) << "quad " << q / 6;
        lastRing = ring;
    }
    // Counting the entries that are exactly 1 catches missing and repeated quads alike.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), std::ptrdiff_t(seen.size()));
    EXPECT_EQ(terrainQuadRing(TerrainCells / 2, TerrainCells / 2 - 1), 0);
    EXPECT_EQ(terrainQuadRing(0, TerrainCells / 2), TerrainCells / 2 - 1);
    EXPECT_EQ(lastRing, TerrainCells / 2 - 1);
}

TEST(MeshFiles, RobotJointsHangFromEarlierPartsAndSitOnTheirPart) {
    const MeshBuilder& robot = mesh("robot-1.rmsh");
    std::set<std::string> names;
    // Parents come before their children, so one pass in list order can place the whole robot. The
    // two parent checks together force -1 for part 0 and an earlier part for each other one.
    for (int i = 0; i < RobotPartCount; ++i) {
        const RobotPart& part = robotParts()[i];
        EXPECT_TRUE(names.insert(part.name).second) << part.name;
        EXPECT_LT(part.parent, i) << part.name;
        EXPECT_GE(part.parent, i == 0 ? -1 : 0) << part.name;
        // The pivot lies at the part: inside its bounds, give or take a joint's width.
        const MeshRangeRecord& r = robot.rangeList()[i];
        // Reversed limits again, so that the range's first vertex replaces them on all three axes.
        Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (int k = r.minVertex; k <= r.maxVertex; ++k)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], robot.vertexList()[k].position[a]);
                hi[a] = std::max(hi[a], robot.vertexList()[k].position[a]);
            }
        for (int a = 0; a < 3; ++a) {
            EXPECT_GT(part.pivot[a], lo[a] - 0.2f) << part.name << " axis " << a;
            EXPECT_LT(part.pivot[a], hi[a] + 0.2f) << part.name << " axis " << a;
        }
    }
}

TEST(MeshFiles, TitleBlocksShowTheirOwnLetterOnTheFront) {
    const MeshBuilder& blocks = mesh("pselvara1-1.rmsh");
    for (int i = 0; i < 7; ++i) {
        const MeshRangeRecord& r = blocks.rangeList()[i];
        for (int k = r.minVertex; k <= r.maxVertex; ++k) {
            const MeshVertex& v = blocks.vertexList()[k];
            // Skips the sides and the back, leaving the vertices that face the viewer.
            if (v.normal.z < 0.5f) continue;
            // The texture is divided into eighths across, and block i may use only its own: for
            // block 2, u runs from 0.25 to 0.375. The small tolerance covers rounding at the
            // borders.
            EXPECT_GE(v.u, i / 8.0f - 1e-6f);
            EXPECT_LE(v.u, (i + 1) / 8.0f + 1e-6f);
        }
    }
}

}  // namespace
}  // namespace selvara::bake
