/*
 * Checks how RAWMeshLoader turns rmsh bytes into vertex data, index data and draw ranges, and
 * which files it refuses. The bytes come from writeRmsh, which serializes an RmshSpec whose
 * defaults describe one valid triangle, so a test changes just the fields it is about. The parse
 * tests run on a memory stream and touch no GL; the last test uploads through load and reads the
 * buffer back. A range is written as first index, a second value that is 0 except in one accepted
 * range, index count, smallest vertex, largest vertex and primitive.
 */
#include "engine/resources/RAWMeshLoader.h"

#include "engine/core/LoadReport.h"
#include "engine/resources/MemoryStream.h"
#include "support/GlTest.h"
#include "support/ImageFixtures.h"

using namespace greyfern;
using selvara::test::Bytes;
using selvara::test::RmshSpec;
using selvara::test::writeRmsh;

namespace {

bool parse(const Bytes& file, RawMeshData& mesh) {
    MemoryStream stream(file.data(), file.size());
    return RAWMeshLoader::parse(stream, mesh);
}

// Pins the byte layout of the default file: three vertices of 12 bytes make 36, and the 16-bit
// indices 0, 1, 2 are stored low byte first.
TEST(RAWMeshLoaderTest, OneTriangleWithPositionsOnly) {
    RawMeshData mesh;
    ASSERT_TRUE(parse(writeRmsh(RmshSpec()), mesh));
    EXPECT_EQ(mesh.stride, 12);
    ASSERT_EQ(mesh.attributes.size(), 1u);
    EXPECT_EQ(mesh.attributes[0].semantic, AttributeSemantic::Position);
    EXPECT_EQ(mesh.vertexData.size(), 36u);
    EXPECT_EQ(mesh.indexSize, 2);
    EXPECT_EQ(mesh.indexData, (Bytes{0, 0, 1, 0, 2, 0}));
    ASSERT_EQ(mesh.ranges.size(), 1u);
    EXPECT_EQ(mesh.ranges[0], (MeshRange{0, 0, 3, 0, 2, 4}));
}

TEST(RAWMeshLoaderTest, FlagsSelectPackedAttributesInFixedOrder) {
    struct Case {
        uint32_t flags;
        int32_t stride;
        std::vector<std::pair<AttributeSemantic, int32_t>> layout;
    };
    using S = AttributeSemantic;
    // Each flag bit adds one attribute of fixed size: 12 bytes for Position, 12 for Normal, 16 for
    // Tangent, 8 for TexCoord and 4 for Color. A clear bit leaves no gap, so 0x18 puts TexCoord at
    // 0 and Color at 8, while 0x0F gives 12 + 12 + 16 + 8 = 48.
    const Case cases[] = {
        {0x0F, 48, {{S::Position, 0}, {S::Normal, 12}, {S::Tangent, 24}, {S::TexCoord, 40}}},
        {0x18, 12, {{S::TexCoord, 0}, {S::Color, 8}}},
        {0x1F, 52, {{S::Position, 0}, {S::Normal, 12}, {S::Tangent, 24}, {S::TexCoord, 40}, {S::Color, 48}}},
        // Only the low eight bits count.
        {0x101, 12, {{S::Position, 0}}},
    };
    for (const Case& c : cases) {
        RmshSpec spec;
        spec.flags = c.flags;
        RawMeshData mesh;
        ASSERT_TRUE(parse(writeRmsh(spec), mesh)) << c.flags;
        EXPECT_EQ(mesh.stride, c.stride) << c.flags;
        // Has to stop the test on a mismatch, because the loop below indexes mesh.attributes by
        // the length of the expected layout.
        ASSERT_EQ(mesh.attributes.size(), c.layout.size());
        for (size_t i = 0; i < c.layout.size(); ++i) {
            EXPECT_EQ(mesh.attributes[i].semantic, c.layout[i].first);
            EXPECT_EQ(mesh.attributes[i].offset, c.layout[i].second);
        }
        EXPECT_EQ(mesh.vertexData.size(), size_t(c.stride) * 3);
    }
}

TEST(RAWMeshLoaderTest, NoRangesAndTrailingBytesAreFine) {
    RmshSpec spec;
    spec.ranges.clear();
    // With four bytes per index the same three indices take 12 bytes instead of 6.
    spec.indexSize = 4;
    Bytes file = writeRmsh(spec);
    file.insert(file.end(), {1, 2, 3});
    RawMeshData mesh;
    ASSERT_TRUE(parse(file, mesh));
    EXPECT_TRUE(mesh.ranges.empty());
    EXPECT_EQ(mesh.indexSize, 4);
    EXPECT_EQ(mesh.indexData.size(), 12u);
}

TEST(RAWMeshLoaderTest, BadChunksAreRefused) {
    std::vector<std::pair<const char*, RmshSpec>> cases;
    // Spoils one version at a time, so a loader that checked just the first chunk's version would
    // fail here.
    for (int chunk = 0; chunk < 4; ++chunk) {
        RmshSpec spec;
        spec.versions[chunk] = 0x0102;
        cases.push_back({"version 0x0102", spec});
    }
    RmshSpec spec;
    spec.indexTag = "IDX_";
    cases.push_back({"IDX without its space", spec});
    spec = RmshSpec();
    // 0x20 lies above the five attribute bits, which would leave a vertex with no attributes and
    // no size.
    spec.flags = 0x20;
    cases.push_back({"no attribute", spec});
    spec = RmshSpec();
    spec.indexSize = 3;
    cases.push_back({"index size 3", spec});
    spec = RmshSpec();
    // 0xFFFFFFFF vertices of 12 bytes exceed what 32 bits can hold, so a size computed in 32 bits
    // would wrap. The spec supplies 64 bytes.
    spec.vertexCount = 0xFFFFFFFF;
    spec.vertexBytes = 64;
    cases.push_back({"vertex count beyond the file", spec});
    spec = RmshSpec();
    // Twice 0x7FFFFFFF is 0xFFFFFFFE, which turns negative in a signed 32-bit size.
    spec.indexCount = 0x7FFFFFFF;
    spec.indexBytes = 6;
    cases.push_back({"index count beyond the file", spec});
    spec = RmshSpec();
    // Three values where a range takes six, so the file ends in the middle of the range.
    spec.ranges.assign(1, {0, 0, 3});
    cases.push_back({"short range", spec});
    // Ranges that would draw past the buffers or with no GL primitive: three vertices, indices 0 1 2.
    const std::pair<const char*, std::vector<std::vector<int32_t>>> badRanges[] = {
        {"primitive 14", {{0, 0, 3, 0, 2, 14}}},
        {"primitive -1", {{0, 0, 3, 0, 2, -1}}},
        {"range past the indices", {{1, 0, 3, 0, 2, 4}}},
        {"range start far past the indices", {{0x7FFFFFFF, 0, 3, 0, 2, 4}}},
        {"negative first index", {{-1, 0, 3, 0, 2, 4}}},
        {"negative count", {{0, 0, -3, 0, 2, 4}}},
        {"largest vertex past the vertices", {{0, 0, 3, 0, 3, 4}}},
        {"smallest vertex above the largest", {{0, 0, 3, 2, 1, 4}}},
        {"negative smallest vertex", {{0, 0, 3, -1, 2, 4}}},
        {"index below the range's vertices", {{0, 0, 3, 1, 2, 4}}},
        {"index above the range's vertices", {{0, 0, 3, 0, 1, 4}}},
        {"second range bad", {{0, 0, 3, 0, 2, 4}, {0, 0, 4, 0, 2, 4}}},
    };
    // Every bad range is tried with 16-bit and 32-bit indices, since checking the drawn vertices
    // means reading the indices at their stored width.
    for (const auto& [what, ranges] : badRanges) {
        spec = RmshSpec();
        spec.ranges = ranges;
        cases.push_back({what, spec});
        spec.indexSize = 4;
        cases.push_back({what, spec});
    }
    for (const auto& [what, bad] : cases) {
        RawMeshData mesh;
        EXPECT_FALSE(parse(writeRmsh(bad), mesh)) << what;
    }
    Bytes withHugeRangeCount = writeRmsh(RmshSpec());
    // Cuts off the range (six values of four bytes, 24 in all) and the four-byte count before it,
    // then appends a count that promises far more ranges than the file could hold.
    withHugeRangeCount.resize(withHugeRangeCount.size() - 24 - 4);
    selvara::test::putU32(withHugeRangeCount, 0xFFFFFFFF);
    RawMeshData mesh;
    EXPECT_FALSE(parse(withHugeRangeCount, mesh));

    // Every proper prefix of a valid file must be refused, from the empty file up to the one that
    // lacks just its last byte.
    const Bytes file = writeRmsh(RmshSpec());
    for (size_t length = 0; length < file.size(); ++length)
        EXPECT_FALSE(parse(Bytes(file.begin(), file.begin() + long(length)), mesh)) << length;
}

TEST(RAWMeshLoaderTest, RangesThatFitTheBuffersLoad) {
    // An empty range may start at the end of the indices; a range may name more vertices than it uses.
    RmshSpec spec;
    // Sits on the limits: vertex 4 is the last of five, the empty range starts at index 3 where
    // the indices end, and the third range ends there too (1 + 2 = 3) with 13, the highest
    // primitive accepted.
    spec.vertexCount = 5;
    spec.ranges = {{0, 7, 3, 0, 4, 4}, {3, 0, 0, 0, 0, 0}, {1, 0, 2, 1, 2, 13}};
    RawMeshData mesh;
    std::string why;
    const Bytes file = writeRmsh(spec);
    MemoryStream stream(file.data(), file.size());
    EXPECT_TRUE(RAWMeshLoader::parse(stream, mesh, &why)) << why;
}

TEST(RAWMeshLoaderTest, AFailedLoadRecordsWhyUnderTheFileName) {
    const std::string folder = selvara::test::makeTemporaryDirectory();
    struct Case {
        std::vector<std::vector<int32_t>> ranges;
        const char* reason;
    };
    // The reason counts ranges from 0. In the first case range 0 is valid and range 1 would read
    // indices 1 to 3 of a buffer that ends at 2.
    const Case cases[] = {
        {{{0, 0, 3, 0, 2, 4}, {1, 0, 3, 0, 2, 4}}, "range 1 ends past the index buffer"},
        {{{0, 0, 3, 0, 3, 4}}, "range 0 reaches past the vertex buffer"},
        {{{0, 0, 3, 0, 2, 20}}, "range 0 has primitive 20, which is no GL primitive (0-13)"},
        {{{0, 0, 3, 1, 2, 4}}, "range 0 draws vertex 0, outside its vertices 1 to 2"},
    };
    RAWMeshLoader loader;
    for (const Case& c : cases) {
        RmshSpec spec;
        spec.ranges = c.ranges;
        const std::string path = folder + "bad.rmsh";
        selvara::test::writeFile(path, writeRmsh(spec));
        // The report is shared between loads, so it is emptied before each one for the count of
        // exactly one problem to hold.
        LoadReport::clear();
        // Parsing fails before any GL call, so no context is needed.
        EXPECT_FALSE(loader.load(path));
        ASSERT_EQ(LoadReport::problems().size(), 1u);
        EXPECT_EQ(LoadReport::problems()[0], path + ": " + c.reason);
    }
    LoadReport::clear();
}

class RAWMeshTextureTest : public selvara::test::GlTest {};

TEST_F(RAWMeshTextureTest, LoadUploadsBuffersAsStored) {
    const std::string path = selvara::test::makeTemporaryDirectory() + "triangle.rmsh";
    RmshSpec spec;
    // Position and TexCoord: 12 + 8 = 20 bytes per vertex, or 60 bytes for the three vertices read
    // back below.
    spec.flags = 0x09;
    selvara::test::writeFile(path, writeRmsh(spec));
    RAWMeshLoader loader;
    Ref<Mesh> mesh = loader.load(path);
    ASSERT_TRUE(mesh);
    ASSERT_TRUE(mesh->vertexBuffer && mesh->indexBuffer);
    EXPECT_EQ(mesh->vertexBuffer->stride, 20);
    EXPECT_EQ(mesh->vertexBuffer->attributeCount, 2);
    EXPECT_EQ(mesh->vertexBuffer->attributes[1].semantic, AttributeSemantic::TexCoord);
    EXPECT_EQ(mesh->vertexBuffer->attributes[1].components, 2);
    EXPECT_EQ(mesh->indexBuffer->indexSize, 2);
    EXPECT_EQ(mesh->rangeCount(), 1);
    mesh->vertexBuffer->bind();
    // Starts out zeroed, so a read that copied nothing leaves the last byte 0 and the check for 59
    // fails.
    uint8_t stored[60] = {};
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof stored, stored);
    mesh->vertexBuffer->unbind();
    EXPECT_EQ(stored[59], 59);
    EXPECT_FALSE(loader.load(path + ".missing"));
    // These 60 bytes are bare vertex data without any chunk header, so they are no valid file.
    EXPECT_FALSE(loader.loadFromMemory(stored, sizeof stored));
}

}  // namespace
