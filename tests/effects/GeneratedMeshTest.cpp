// GL side of pipes and roads: the meshes they build, and pictures of them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/Pipe.h"
#include "effects/Road.h"
#include "engine/animation/Envelope.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "support/GlBuffers.h"
#include "support/GlTest.h"
#include "effects/EffectsPicture.h"

namespace selvara {
namespace {

using greyfern::Device;
using greyfern::Envelope;
using greyfern::EnvelopeKey;
using greyfern::Matrix4;
using greyfern::Mesh;
using greyfern::MeshRange;
using greyfern::Program;
using greyfern::Ref;
using greyfern::StandardMatrix;
using greyfern::Vector3;

// Keys go in as the list gives them, all with the TCB shape. Only time, value and shape are set
// here, so the rest of each key keeps the defaults of EnvelopeKey.
Ref<Envelope> tcbEnvelope(std::initializer_list<std::pair<float, float>> keys) {
    Ref<Envelope> envelope(new Envelope);
    for (auto [time, value] : keys) {
        EnvelopeKey key;
        key.time = time;
        key.value = value;
        key.shape = greyfern::EnvelopeShape::TCB;
        envelope->addKey(key);
    }
    return envelope;
}

// A curve through the virus room, keyed every two beats from 366 to 374.
EnvelopePipeFunctor curvedPath(float radius) {
    // The three lists share their key times, so each column of keys is one point of the path: it
    // starts at (-3, 0, 0) at 366, passes (-1, 1.5, -1) at 368 and ends at (0.5, 0, 3) at 374. The
    // tests build over exactly this span.
    return EnvelopePipeFunctor(tcbEnvelope({{366, -3}, {368, -1}, {370, 1.5f}, {372, 2}, {374, 0.5f}}),
                               tcbEnvelope({{366, 0}, {368, 1.5f}, {370, 0.5f}, {372, -1}, {374, 0}}),
                               tcbEnvelope({{366, 0}, {368, -1}, {370, 0}, {372, 1.5f}, {374, 3}}), radius);
}

using test::bufferSize;
using test::readBuffer;

// Holds one Device per test and a draw helper for the picture tests. The Device lives strictly
// inside the base fixture's set-up and tear-down, so GL work in a test body always has both.
class GeneratedMeshTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        device = new Device;
    }
    void TearDown() override {
        // The picture tests leave an offscreen framebuffer bound and their own raster or depth
        // state applied. Both are put back through the device while it still exists, and only then
        // is the fixture's reference dropped, ahead of the base tear-down.
        device->resetState();
        device->bindDefaultFramebuffer(64, 64);
        device.reset();
        GlTest::TearDown();
    }

    // Draws the first range of a mesh and no other. The projection is set before setMatrices gets
    // the view, so the matrices the program asks for in its mask can be worked out from both. No
    // model matrix comes in: the vertices are taken to be in world space already.
    void draw(const Ref<Program>& program, Mesh& mesh, const Matrix4& projection, const Matrix4& view) {
        device->bindProgram(program);
        device->setMatrix(StandardMatrix::Projection, projection);
        greyfern::Scene::setMatrices(view, *device, uint32_t(program->standardMatrixMask));
        device->bindVertexBuffer(mesh.vertexBuffer);
        const MeshRange& range = mesh.ranges[0];
        // Pipes come with an index buffer and roads without one, so both ways of drawing are
        // needed.
        if (mesh.indexBuffer) {
            device->bindIndexBuffer(mesh.indexBuffer);
            // With an index buffer bound, GL reads the last argument as a byte offset into it, not
            // as an address. That is why firstIndex is multiplied by the index size: index 10 of
            // 16-bit indices lies at byte 20.
            glDrawRangeElements(GLenum(range.primitive), GLuint(range.minVertex), GLuint(range.maxVertex),
                                range.indexCount, device->indexType(),
                                reinterpret_cast<const void*>(intptr_t(range.firstIndex) * device->indexSize()));
        } else {
            // Without indices the same two fields count vertices: firstIndex is the first vertex
            // and indexCount the number drawn.
            glDrawArrays(GLenum(range.primitive), range.firstIndex, range.indexCount);
        }
    }

    Ref<Device> device;
};

TEST_F(GeneratedMeshTest, EnvelopePipeOfTheVirusPathBuildsSixtyFourRings) {
    EnvelopePipeFunctor path = curvedPath(0.4f);
    float radius = 0;
    Vector3 start = path.evaluate(366, radius);
    // Exact comparison is meant: 366 is the first key of all three envelopes, so the path has to
    // return the key values themselves, with no rounding from the curve.
    EXPECT_EQ(start, Vector3(-3, 0, 0));
    EXPECT_EQ(radius, 0.4f);

    Ref<Pipe> pipe(new Pipe);
    pipe->segmentsPerUnit = 8;
    Ref<Mesh> mesh = pipe->build(path, 366, 374);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->rangeCount(), 1);
    // Eight beats at 8 segments per unit give 64 rings. With 8 sides that makes 64 * 8 * 6 = 3072
    // indices, and 8 * (64 + 2) + 2 = 530 vertices, hence the highest index 529.
    EXPECT_EQ(mesh->ranges[0], (MeshRange{0, 0, 3072, 0, 529, GL_TRIANGLES}));
    EXPECT_EQ(mesh->indexBuffer->indexSize, 2);
    EXPECT_EQ(bufferSize(*mesh->vertexBuffer), 530 * 32);
    EXPECT_EQ(bufferSize(*mesh->indexBuffer), 3072 * 2);
    EXPECT_EQ(mesh->vertexBuffer->stride, 32);
    EXPECT_EQ(mesh->vertexBuffer->attributeCount, 3);
    EXPECT_EQ(mesh->vertexBuffer->usage, greyfern::BufferUsage::StaticDraw);

    // What the GPU holds is what the generator writes.
    std::vector<GeneratedVertex> vertices(530);
    std::vector<uint16_t> indices(3072);
    // No capacity is passed to generate, so both vectors must already have the sizes build
    // reported. If the path, the sides or segmentsPerUnit change, 530 and 3072 have to change with
    // them.
    pipe->generate(path, 366, 374, vertices.data(), indices.data());
    std::vector<GeneratedVertex> held = readBuffer<GeneratedVertex>(*mesh->vertexBuffer, 530);
    EXPECT_EQ(std::memcmp(held.data(), vertices.data(), 530 * 32), 0);
    EXPECT_EQ(readBuffer<uint16_t>(*mesh->indexBuffer, 3072), indices);

    pipe->segmentsPerUnit = 1;
    // One and a half units at one segment per unit is less than two rings, and build answers with
    // a null Ref instead of a mesh.
    EXPECT_FALSE(pipe->build(path, 366, 367.5f));
}

TEST_F(GeneratedMeshTest, LongPipeBuildsThirtyTwoBitIndices) {
    EnvelopePipeFunctor path = curvedPath(0.2f);
    Ref<Pipe> pipe(new Pipe);
    pipe->sides = 16;
    pipe->segmentsPerUnit = 100;  // 800 rings: 76800 indices
    Ref<Mesh> mesh = pipe->build(path, 366, 374);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->indexBuffer->indexSize, 4);
    EXPECT_EQ(mesh->ranges[0].indexCount, 76800);
    std::vector<uint32_t> indices = readBuffer<uint32_t>(*mesh->indexBuffer, 76800);
    // The highest index is 16 * 802 + 1 = 12833, which would fit in 16 bits. The wide indices
    // therefore don't follow from the vertex count; it is the index count, 800 * 16 * 6 = 76800,
    // that is past 65535.
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), uint32_t(16 * 802 + 1));
}

TEST_F(GeneratedMeshTest, RoadMeshIsAStripOverTheVerticesWritten) {
    Ref<Road> road(new Road);
    road->directions = "u r";
    road->halfWidth = 0.1f;
    Ref<Mesh> mesh = road->build();
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->indexBuffer);
    EXPECT_EQ(mesh->ranges[0], (MeshRange{0, 0, 6, 0, 5, GL_TRIANGLE_STRIP}));
    // Sized from the string before generation: 2 + 2 per step letter.
    EXPECT_EQ(bufferSize(*mesh->vertexBuffer), 6 * 32);
    std::vector<GeneratedVertex> held = readBuffer<GeneratedVertex>(*mesh->vertexBuffer, 6);
    // Vertex 2 opens the second pair, at the bend where "u" turns into "r". It is the outer
    // corner: one unit along z plus the half width gives 1.1, and the half width to the side gives
    // x = -0.1. The texture coordinate v reaches 1.1 there too, in step with the position.
    EXPECT_NEAR(held[2].position.x, -0.1f, 1e-6f);
    EXPECT_NEAR(held[2].position.z, 1.1f, 1e-6f);
    EXPECT_NEAR(held[2].v, 1.1f, 1e-6f);

    road->directions = "";
    Ref<Mesh> empty = road->build();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->ranges[0].indexCount, 0);
    // A second build has to hand out another mesh, so one built earlier is not replaced under its
    // holder when the road is changed.
    EXPECT_NE(empty, mesh);
}

TEST_F(GeneratedMeshTest, PictureOfTheIntroRoadsFromAbove) {
    Ref<Road> first(new Road), second(new Road);
    first->directions = "uluCluuCluldldCdrrdCdrrdrrCruuuruCrur";
    first->halfWidth = 0.1f;
    second->directions = "rrdCdlCdllullCluuurrCrurruurddCdrrrrr";
    second->halfWidth = 0.05f;
    Ref<Mesh> meshes[2] = {first->build(), second->build()};
    ASSERT_TRUE(meshes[0] && meshes[1]);

    // Frame both roads: the path grid spans a few units either way.
    Vector3 lo(1e9f, 0, 1e9f), hi(-1e9f, 0, -1e9f);
    for (Road* road : {first.get(), second.get()}) {
        std::vector<GeneratedVertex> strip(road->vertexBudget());
        // The budget is only the room to write into; generate returns how many vertices it wrote.
        // Cutting the strip to that count keeps unwritten vertices out of the bounds.
        strip.resize(road->generate(strip.data(), uint32_t(strip.size())));
        for (const GeneratedVertex& v : strip) {
            lo = {std::min(lo.x, v.position.x), 0, std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), 0, std::max(hi.z, v.position.z)};
        }
    }
    Vector3 centre = (lo + hi) * 0.5f;
    // The larger span sets both half sizes, so the square picture is not stretched, and 0.5 leaves
    // a margin around the roads.
    float half = std::max(hi.x - lo.x, hi.z - lo.z) / 2 + 0.5f;

    test::OffscreenTarget target(640, 640);
    ASSERT_TRUE(target.built);
    Ref<Program> program = test::makeRibbonProgram();
    ASSERT_TRUE(program);
    target.begin(*device, 0.05f, 0.05f, 0.08f);
    // With culling off, the roads show whichever way their strips wind when seen from above.
    greyfern::RasterizerState noCulling;
    noCulling.cullEnabled = false;
    device->applyRasterizerState(noCulling);
    // From above, x to the right: "u" (+z) runs down the picture.
    Matrix4 view = test::lookAt(centre + Vector3(0, 20, 0), centre, {0, 0, -1});
    // The eye is 20 above the centre, so a road near height 0 lies well within the depth range of
    // 1 to 40.
    Matrix4 projection = test::orthographic(half, half, 1, 40);
    for (Ref<Mesh>& mesh : meshes) draw(program, *mesh, projection, view);
    std::vector<uint8_t> pixels = target.read();
    ASSERT_TRUE(test::writePng("pictures/effects/intro_roads.png", 640, 640, pixels));
    // The background must match the clear colour as 8-bit values: 0.05 * 255 = 12.75 is stored as
    // 13 and 0.08 * 255 = 20.4 as 20. If the clear colour changes alone, every pixel counts as
    // covered.
    int covered = test::coveredPixels(pixels, 13, 13, 20);
    EXPECT_GT(covered, 640 * 640 / 100);
    // The lower bound of 4096 pixels shows that something was drawn, the upper one of 136533 that
    // the roads stay narrow bands and don't fill the frame.
    EXPECT_LT(covered, 640 * 640 / 3);
}

TEST_F(GeneratedMeshTest, PictureOfAPipeAlongACurvedEnvelopePathWithBothCaps) {
    EnvelopePipeFunctor path = curvedPath(0.45f);
    Ref<Pipe> plain(new Pipe);
    plain->segmentsPerUnit = 8;
    Ref<Mesh> plainMesh = plain->build(path, 366, 374);
    Ref<Pipe> star(new Pipe);
    star->segmentsPerUnit = 16;
    star->sides = 60;
    star->m = 5;
    star->n1 = 2;
    star->n2 = star->n3 = 6;
    star->scale = 0.7f;
    star->setRepeat(1, 8);
    // Two envelopes are shared with the plain path and each key of the middle one is raised by 3,
    // for example 1.5 to 4.5. The star pipe thus follows the same bends above the plain one, and
    // both fit in one picture.
    EnvelopePipeFunctor lifted(path.x, tcbEnvelope({{366, 3}, {368, 4.5f}, {370, 3.5f}, {372, 2}, {374, 3}}), path.z,
                               0.45f);
    Ref<Mesh> starMesh = star->build(lifted, 366, 374);
    ASSERT_TRUE(plainMesh && starMesh);

    test::OffscreenTarget target(800, 600);
    Ref<Program> program = test::makeShadedProgram();
    ASSERT_TRUE(program);
    target.begin(*device, 0.1f, 0.1f, 0.12f);
    greyfern::DepthStencilState depth;
    // The pipes bend in front of themselves, so depth has to decide what shows. The target was
    // cleared to depth 1, the far end, which lets the first fragment at each pixel pass.
    depth.depthTest = true;
    depth.depthFunction = greyfern::CompareFunction::LessEqual;
    device->applyDepthStencilState(depth);
    // Back faces culled: the caps show only if they wind outwards like the tube.
    device->applyRasterizerState(greyfern::RasterizerState{});
    Matrix4 view = test::lookAt({-7, 6, 11}, {0, 1.8f, 0.5f});
    // The aspect ratio must stay that of the target, 800 by 600, or the pipes come out stretched.
    Matrix4 projection = greyfern::perspective(45, 800.0f / 600.0f, 0.5f, 100);
    draw(program, *plainMesh, projection, view);
    draw(program, *starMesh, projection, view);
    std::vector<uint8_t> pixels = target.read();
    ASSERT_TRUE(test::writePng("pictures/effects/pipe_envelope_path.png", 800, 600, pixels));
    // The clear colour again as bytes: 0.1 becomes 26 and 0.12 becomes 31. At least 9600 pixels
    // must differ from it.
    EXPECT_GT(test::coveredPixels(pixels, 26, 26, 31), 800 * 600 / 50);
}

}  // namespace
}  // namespace selvara
