/*
 * Checks a worm, a tube swept along a path, first as plain arrays and then through GL buffers. The
 * array tests call prepare, size their vertex and index arrays from the worm's capacities and pass
 * them to generate. The GL tests call init once and then update, which writes one of two meshes
 * that WormModel binds and WormDrawable draws. Replaced allocation operators feed one process-wide
 * counter, which two tests read before and after a loop, and DrawRecorder stands in for a GL entry
 * point to see the draw calls.
 */
#include "effects/Worm.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "effects/EffectsPicture.h"
#include "effects/WormDrawable.h"
#include "effects/WormModel.h"
#include "engine/animation/Envelope.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateNodes.h"
#include "support/GlBuffers.h"
#include "support/GlTest.h"

// Every allocation of the process is counted, so a test can prove that a stretch of code makes none.
// The replacements pair malloc with free, which GCC cannot see through once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Constant-initialised, so allocations made by static constructors before main are counted
// correctly too. It is atomic because any thread may allocate. Direct calls to malloc do not pass
// through here, and deletes never lower it.
std::atomic<long> allocations{0};
}

// Every variant is replaced, so that libraries in the process (the GL driver's compiler among them)
// never pair one of these with the sanitizer's own.
namespace {
// The shared body of the operators below; an alignment of 0 means the default one. It returns null
// on failure and leaves it to the caller whether that becomes an exception.
void* countedAllocation(std::size_t size, std::size_t alignment) {
    ++allocations;
    // malloc(0) may return null, which throwingAllocation would take for a failure, while operator
    // new must return a real pointer even for size 0.
    size = size ? size : 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 become (100 + 63) / 64 * 64 = 128.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void* throwingAllocation(std::size_t size, std::size_t alignment) {
    if (void* p = countedAllocation(size, alignment)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return throwingAllocation(size, 0); }
void* operator new[](std::size_t size) { return throwingAllocation(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return throwingAllocation(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return throwingAllocation(size, std::size_t(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return countedAllocation(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return countedAllocation(size, std::size_t(a));
}
// One body serves the delete forms because memory from malloc and from aligned_alloc both goes
// back through free; size and alignment are not needed.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace selvara {
namespace {

using greyfern::Vector3;

// A helix of radius 4 around the y axis that climbs 0.3 per unit of t. It has no state, so a test
// can make a second one and compare the worm's rings against it.
struct HelixPath : WormFunctor {
    Vector3 evaluate(float t) override { return {std::cos(t) * 4.0f, t * 0.3f, std::sin(t) * 4.0f}; }
};

// The worm of the spike room: 64 beats long at 8 rings per beat.
std::unique_ptr<Worm> spikeRoomWorm() {
    auto worm = std::make_unique<Worm>();
    worm->path = std::make_unique<HelixPath>();
    // Set before prepare, because the ring maximum is worked out there: 64 beats * 8 = 512 rings.
    worm->segmentsPerUnit = 8;
    // These superformula values describe a circle, so each ring vertex lies exactly 0.3 from the
    // ring's centre, which the update test measures.
    worm->setShape(1, 1, 0, 2, 2, 2, 0.3f);
    worm->prepare(64.0f);
    return worm;
}

TEST(Worm, RingCountsFollowTheLengthUpToTheMaximum) {
    auto worm = spikeRoomWorm();
    EXPECT_EQ(worm->maxRings, 512);
    // 512 rings plus two cap rims of 8 vertices each, and one centre vertex for each cap: 8 * 514
    // + 2 = 4114.
    EXPECT_EQ(worm->vertexCapacity(), 8u * 514 + 2);
    EXPECT_EQ(worm->indexCapacity(), 8u * (6 * 512 + 3) + 3);
    EXPECT_EQ(worm->indexSize(), 2);
    struct Case {
        float length;
        int32_t rings;
    };
    // The count is the length times 8, cut down to a whole number and held at 512, so 100 gives
    // 512 and not 800. A tube needs two rings: 0.25 gives exactly 2, while 0.24 gives 1.92, hence
    // one ring, which counts as none. Zero and negative lengths also give none.
    const Case cases[] = {{64, 512}, {100, 512}, {10, 80}, {0.25f, 2}, {0.24f, 0}, {0.2f, 0}, {0, 0}, {-3, 0}};
    for (const Case& c : cases) EXPECT_EQ(worm->ringCount(c.length), c.rings) << c.length;
}

TEST(Worm, LongMaximumSwitchesToThirtyTwoBitIndices) {
    Worm worm;
    worm.sides = 16;
    worm.segmentsPerUnit = 8;
    worm.prepare(100.0f);  // 800 rings: 16 * 4803 + 3 elements
    // The element count of 76851 passes the 16-bit range and decides the size here; the vertex
    // numbers alone, 16 * 802 + 2 = 12834, would still fit in 16 bits.
    EXPECT_EQ(worm.indexSize(), 4);
}

TEST(Worm, UpdateWritesFromTheHeadBackwardsWithFixedTextureSpacing) {
    auto worm = spikeRoomWorm();
    std::vector<GeneratedVertex> vertices(worm->vertexCapacity());
    std::vector<uint16_t> indices(worm->indexCapacity());
    const float head = 20.0f, length = 4.0f;
    ASSERT_EQ(worm->generate(head, length, vertices.data(), indices.data()), 32);
    HelixPath path;
    // The length is divided by the ring count, not by the count less one, so the last ring sits
    // one step short of the full length: 4 / 32 = 0.125, and ring 31 lies 3.875 behind the head.
    const float dt = length / 32;
    for (int i = 0; i < 32; ++i) {
        Vector3 centre = path.evaluate(head - i * dt);
        for (int k = 0; k < 8; ++k) {
            const GeneratedVertex& v = vertices[i * 8 + k];
            EXPECT_NEAR((v.position - centre).length(), 0.3f, 1e-4f);
            // The divisor is the maximum of 512 rings less one, not the 32 in use. A ring
            // therefore keeps its texture coordinate when the worm's length changes, and the
            // texture does not stretch.
            EXPECT_FLOAT_EQ(v.v, i * 4.0f / 511);
            // Vertices 0 and 7 share a position but have u = 0 and u = 1, which lets the texture
            // run once round the tube without a jump at the seam.
            EXPECT_FLOAT_EQ(v.u, k / 7.0f);
        }
        // The closed profile repeats its first point as the seam vertex.
        EXPECT_NEAR((vertices[i * 8 + 7].position - vertices[i * 8].position).length(), 0.0f, 1e-5f);
    }
    // The start cap faces forwards, towards the head's direction of travel.
    Vector3 forwards = (path.evaluate(head) - path.evaluate(head - dt)).normalized();
    // The cap vertices follow all ring vertices, so the first one of the start cap sits at rings *
    // sides = 256.
    const GeneratedVertex& startCap = vertices[32 * 8];
    EXPECT_GT(startCap.normal.dot(forwards), 0.99f);
    // Both arrays are sized for 512 rings, but the indices may only reach the vertices of the 32
    // rings written and their caps; the rest of the vertex array was not filled.
    for (uint32_t i = 0; i < tubeIndexCount(8, 32); ++i) ASSERT_LT(indices[i], tubeVertexCount(8, 32));
}

TEST(Worm, ShortWormWritesNothing) {
    auto worm = spikeRoomWorm();
    std::vector<GeneratedVertex> vertices(worm->vertexCapacity());
    std::vector<uint16_t> indices(worm->indexCapacity());
    // 0.2 beats * 8 = 1.6, which is fewer than the two rings a tube needs.
    EXPECT_EQ(worm->generate(5.0f, 0.2f, vertices.data(), indices.data()), 0);
}

// Two paths that give the frame little to work with. Still never moves, so the step between rings
// has length zero and cannot be normalised directly; Straight has positions parallel to its own
// direction and reaches the origin at ring 8, since 2 - 8 * 0.25 = 0.
TEST(Worm, StandingStillOrCrawlingStraightThroughTheOriginStaysFinite) {
    struct Still : WormFunctor {
        Vector3 evaluate(float) override { return {1, 1, 1}; }
    };
    struct Straight : WormFunctor {
        Vector3 evaluate(float t) override { return {0, 0, t}; }
    };
    for (int which = 0; which < 2; ++which) {
        Worm worm;
        if (which == 0) worm.path = std::make_unique<Still>();
        else worm.path = std::make_unique<Straight>();
        worm.prepare(4.0f);
        std::vector<GeneratedVertex> vertices(worm.vertexCapacity());
        std::vector<uint16_t> indices(worm.indexCapacity());
        int32_t rings = worm.generate(2.0f, 4.0f, vertices.data(), indices.data());
        // The worm keeps its default density here, which works out at 4 rings per beat: 4 beats
        // give 16 rings.
        ASSERT_EQ(rings, 16);
        for (uint32_t i = 0; i < tubeVertexCount(8, 16); ++i) {
            const GeneratedVertex& v = vertices[i];
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z))
                << which << " " << i;
            ASSERT_TRUE(std::isfinite(v.normal.x) && std::isfinite(v.normal.y) && std::isfinite(v.normal.z))
                << which << " " << i;
        }
    }
}

TEST(Worm, GeneratingAFrameAllocatesNothing) {
    auto worm = spikeRoomWorm();
    std::vector<GeneratedVertex> vertices(worm->vertexCapacity());
    std::vector<uint16_t> indices(worm->indexCapacity());
    // Read only after the worm and both vectors exist, so their own allocations stay out of the
    // difference.
    long before = allocations.load();
    int32_t total = 0;
    // The lengths run from 0.5 to 99.5, so the loop covers 4 rings as well as lengths beyond 64
    // that are held at 512.
    for (int frame = 0; frame < 100; ++frame)
        total += worm->generate(64.0f + frame * 0.1f, 0.5f + frame, vertices.data(), indices.data());
    EXPECT_EQ(allocations.load(), before);
    EXPECT_GT(total, 0);
    // The counter does count: this allocation shows.
    auto* probe = new int(3);
    // The exact difference of one also relies on the passing expectations above allocating nothing
    // themselves.
    EXPECT_EQ(allocations.load(), before + 1);
    delete probe;
}

// Records glDrawRangeElements while it lives, by taking GLEW's pointer.
class DrawRecorder {
public:
    // The arguments of one call. The offset is the pointer argument read as a number, because with
    // an index buffer bound GL takes it as a byte offset into that buffer.
    struct Draw {
        GLenum mode;
        GLuint start, end;
        GLsizei count;
        GLenum type;
        intptr_t offset;
    };
    // GLEW must have loaded the entry point before this runs. Only one recorder may live at a
    // time: a second would save recording as the real function, and the forwarded call would then
    // call itself without end.
    DrawRecorder() {
        real = __glewDrawRangeElements;
        draws.clear();
        __glewDrawRangeElements = &recording;
    }
    ~DrawRecorder() { __glewDrawRangeElements = real; }
    // Static because the GL callback receives no object. The list outlives the recorder and is
    // cleared when the next one is made.
    static inline std::vector<Draw> draws;

private:
    static void GLAPIENTRY recording(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                     const void* offset) {
        draws.push_back({mode, start, end, count, type, reinterpret_cast<intptr_t>(offset)});
        // Still forwarded, so the draw takes place as it would without the recorder.
        real(mode, start, end, count, type, offset);
    }
    static inline PFNGLDRAWRANGEELEMENTSPROC real = nullptr;
};

// Spaces the keys 4 beats apart from time 0, so five values span 16 beats. Callers give equal
// first and last values; with Repeat the curve then closes without a jump.
greyfern::Ref<greyfern::Envelope> loopingEnvelope(std::initializer_list<float> values) {
    greyfern::Ref<greyfern::Envelope> envelope(new greyfern::Envelope);
    float time = 0;
    for (float value : values) {
        greyfern::EnvelopeKey key;
        key.time = time;
        key.value = value;
        key.shape = greyfern::EnvelopeShape::TCB;
        envelope->addKey(key);
        time += 4;
    }
    envelope->postBehavior = greyfern::EnvelopeBehavior::Repeat;
    return envelope;
}

class WormGlTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        device = new greyfern::Device;
        worm = new Worm;
        worm->path = std::make_unique<SplineWormFunctor>(loopingEnvelope({0, 3, 0, -3, 0}),
                                                         loopingEnvelope({0, 1, 2, 1, 0}),
                                                         loopingEnvelope({-3, 0, 3, 0, -3}));
        worm->segmentsPerUnit = 8;
        worm->setShape(1, 1, 0, 2, 2, 2, 0.35f);
        worm->setRepeat(1, 16);
        // 8 beats at 8 rings give a maximum of 64 rings, the figure the tests below count with.
        // Density and shape are set before this call because the buffers are sized in it.
        ASSERT_TRUE(worm->init(8.0f));
    }
    void TearDown() override {
        // The picture test's offscreen target is a local of the test body and already destroyed by
        // now, so the device is put back on the default framebuffer before the base class tears
        // down.
        device->resetState();
        device->bindDefaultFramebuffer(64, 64);
        GlTest::TearDown();
    }

    greyfern::Ref<greyfern::Device> device;
    greyfern::Ref<Worm> worm;
};

using test::bufferSize;

TEST_F(WormGlTest, InitSizesBothMeshesForTheMaximumLength) {
    EXPECT_EQ(worm->maxRings, 64);
    EXPECT_EQ(worm->current, 0);
    for (const auto& mesh : worm->meshes) {
        ASSERT_TRUE(mesh);
        // 530 vertices of 32 bytes each: three floats of position, three of normal and two texture
        // coordinates.
        EXPECT_EQ(bufferSize(*mesh->vertexBuffer), (8 * 66 + 2) * 32);
        EXPECT_EQ(bufferSize(*mesh->indexBuffer), (8 * (6 * 64 + 3) + 3) * 2);
        EXPECT_EQ(mesh->indexBuffer->indexSize, 2);
        // No worm has been written yet, so an empty range keeps a draw before the first update
        // from using unset buffer contents.
        EXPECT_EQ(mesh->ranges.at(0).indexCount, 0);
    }
    EXPECT_NE(worm->meshes[0], worm->meshes[1]);
}

TEST_F(WormGlTest, UpdatesAlternateMeshesAndTheNodesUseTheLastOne) {
    greyfern::Ref<WormModel> model(new WormModel(worm));
    greyfern::Ref<WormDrawable> drawable(new WormDrawable(worm));
    greyfern::Ref<greyfern::StateSet> set(new greyfern::StateSet);
    set->device = device;
    set->reset();

    worm->update(10.0f, 8.0f);
    // Mesh 0 is current after init, so the first update writes mesh 1 and then makes that one
    // current.
    EXPECT_EQ(worm->current, 1);
    // 64 rings and two caps of 8 triangles take 6 * 8 * 64 = 3072 indices. The range's vertex end
    // is inclusive: 8 * 66 + 2 = 530 vertices, the last being 529.
    EXPECT_EQ(worm->meshes[1]->ranges[0], (greyfern::MeshRange{0, 0, 6 * 8 * 64, 0, 8 * 66 + 1, GL_TRIANGLES}));
    model->apply(*set);
    EXPECT_EQ(device->vertexBuffer(), worm->meshes[1]->vertexBuffer);
    EXPECT_EQ(device->indexBuffer(), worm->meshes[1]->indexBuffer);

    worm->update(10.5f, 2.0f);
    EXPECT_EQ(worm->current, 0);
    EXPECT_EQ(worm->meshes[0]->ranges[0].indexCount, 6 * 8 * 16);
    // The mesh drawn before is left as it was.
    EXPECT_EQ(worm->meshes[1]->ranges[0].indexCount, 6 * 8 * 64);
    model->apply(*set);
    EXPECT_EQ(device->vertexBuffer(), worm->meshes[0]->vertexBuffer);
    {
        DrawRecorder recorder;
        drawable->draw(device, 0.0f);
        ASSERT_EQ(DrawRecorder::draws.size(), 1u);
        const DrawRecorder::Draw& draw = DrawRecorder::draws[0];
        EXPECT_EQ(draw.mode, GLenum(GL_TRIANGLES));
        EXPECT_EQ(draw.start, 0u);
        // 16 rings and two cap rims make 18 rows of 8, plus two cap centres: 146 vertices, the
        // last being 145.
        EXPECT_EQ(draw.end, GLuint(8 * 18 + 1));
        EXPECT_EQ(draw.count, 6 * 8 * 16);
        EXPECT_EQ(draw.type, GLenum(GL_UNSIGNED_SHORT));
        EXPECT_EQ(draw.offset, 0);
    }

    // Too short: the current mesh is emptied in place and nothing is drawn.
    worm->update(11.0f, 0.2f);
    EXPECT_EQ(worm->current, 0);
    EXPECT_EQ(worm->meshes[0]->ranges[0].indexCount, 0);
    {
        DrawRecorder recorder;
        drawable->draw(device, 0.0f);
        EXPECT_TRUE(DrawRecorder::draws.empty());
    }
    device->resetState();
}

// The indices follow the ring count alone; each mesh holds those of the last worm written into it,
// through lengths that change and lengths that stay.
TEST_F(WormGlTest, EachMeshHoldsTheIndicesOfItsOwnRingCount) {
    // Follows both meshes by turns, starting with mesh 1. That mesh gets 64, 64, 16 and 64 rings,
    // and mesh 0 gets 16, 64 and 16, so a mesh meets a repeated count, a growing one and a
    // shrinking one. Comparing with the previous update instead of the mesh's own last count would
    // leave wrong indices at the fourth length.
    const float lengths[] = {8.0f, 2.0f, 8.0f, 8.0f, 2.0f, 2.0f, 8.0f};
    float head = 10.0f;
    for (float length : lengths) {
        worm->update(head, length);
        head += 0.1f;
        const int32_t rings = worm->ringCount(length);
        std::vector<uint16_t> expected(tubeIndexCount(8, uint32_t(rings)));
        writeTubeIndices(8, uint32_t(rings), expected.data());
        const greyfern::Mesh& mesh = *worm->meshes[worm->current];
        ASSERT_EQ(mesh.ranges[0].indexCount, int32_t(expected.size())) << length;
        EXPECT_EQ(test::readBuffer<uint16_t>(*mesh.indexBuffer, expected.size()), expected)
            << "length " << length << " head " << head;
    }
}

TEST_F(WormGlTest, UpdateThroughMappedBuffersAllocatesNothing) {
    // Two updates, one for each mesh, so that anything allocated on a mesh's first use happens
    // before the counter is read.
    worm->update(3.0f, 8.0f);
    worm->update(3.1f, 8.0f);
    long before = allocations.load();
    // The lengths run from 0.1 to 9.6, which takes in a worm too short to draw, changing ring
    // counts and lengths held at the maximum of 64 rings.
    for (int frame = 0; frame < 20; ++frame) worm->update(3.2f + frame * 0.05f, 0.1f + frame * 0.5f);
    EXPECT_EQ(allocations.load(), before);
}

TEST_F(WormGlTest, PictureOfTheWormCrawling) {
    greyfern::Ref<greyfern::Program> program = test::makeShadedProgram();
    ASSERT_TRUE(program);
    greyfern::Ref<greyfern::Scene> scene(new greyfern::Scene);
    greyfern::Ref<greyfern::Node> programNode(new greyfern::ProgramNode(program));
    greyfern::Ref<greyfern::Node> model(new WormModel(worm));
    greyfern::addChild(programNode, model);
    // The drawable hangs below the model because the model's apply binds the buffers that the draw
    // then reads.
    greyfern::addChild(model, greyfern::Ref<greyfern::Node>(new WormDrawable(worm)));
    scene->root = programNode;
    scene->update(0.0f);
    greyfern::Ref<greyfern::StateSet> set(new greyfern::StateSet);
    set->device = device;

    const int size = 360;
    test::OffscreenTarget target(size, size);
    std::vector<uint8_t> strip(size_t(size) * 3 * size * 4);
    const float heads[3] = {6.0f, 7.5f, 9.0f};
    greyfern::Matrix4 view = test::lookAt({0, 9, 8}, {0, 0.5f, 0});
    for (int frame = 0; frame < 3; ++frame) {
        worm->update(heads[frame], 6.0f);
        target.begin(*device, 0.1f, 0.1f, 0.12f);
        set->reset();
        greyfern::DepthStencilState depth;
        depth.depthTest = true;
        depth.depthFunction = greyfern::CompareFunction::LessEqual;
        device->applyDepthStencilState(depth);
        device->bindProgram(program);
        device->setMatrix(greyfern::StandardMatrix::Projection, greyfern::perspective(45, 1, 0.5f, 100));
        scene->render(view, set, 0);
        std::vector<uint8_t> pixels = target.read();
        // 26, 26, 31 is the clear colour 0.1, 0.1, 0.12 in bytes. The worm has to cover more than
        // one per cent of the picture, 1296 pixels.
        EXPECT_GT(test::coveredPixels(pixels, 26, 26, 31), size * size / 100) << frame;
        for (int y = 0; y < size; ++y)
            std::copy_n(pixels.data() + size_t(y) * size * 4, size * 4,
                        strip.data() + (size_t(y) * 3 * size + size_t(frame) * size) * 4);
    }
    EXPECT_TRUE(test::writePng("pictures/effects/worm_crawling.png", 3 * size, size, strip));
    scene->releaseGraph();
}

}  // namespace
}  // namespace selvara
