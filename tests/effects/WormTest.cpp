#include "effects/Worm.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

// Every allocation of the process is counted, so a test can prove that a stretch of code makes none.
// The replacements pair malloc with free, which GCC cannot see through once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> allocations{0};
}

// Every variant is replaced, so that libraries in the process (the GL driver's compiler among them)
// never pair one of these with the sanitizer's own.
namespace {
void* countedAllocation(std::size_t size, std::size_t alignment) {
    ++allocations;
    size = size ? size : 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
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

struct HelixPath : WormFunctor {
    Vector3 evaluate(float t) override { return {std::cos(t) * 4.0f, t * 0.3f, std::sin(t) * 4.0f}; }
};

// The worm of the spike room: 64 beats long at 8 rings per beat.
std::unique_ptr<Worm> spikeRoomWorm() {
    auto worm = std::make_unique<Worm>();
    worm->path = std::make_unique<HelixPath>();
    worm->segmentsPerUnit = 8;
    worm->setShape(1, 1, 0, 2, 2, 2, 0.3f);
    worm->prepare(64.0f);
    return worm;
}

TEST(Worm, RingCountsFollowTheLengthUpToTheMaximum) {
    auto worm = spikeRoomWorm();
    EXPECT_EQ(worm->maxRings, 512);
    EXPECT_EQ(worm->vertexCapacity(), 8u * 514 + 2);
    EXPECT_EQ(worm->indexCapacity(), 8u * (6 * 512 + 3) + 3);
    EXPECT_EQ(worm->indexSize(), 2);
    struct Case {
        float length;
        int32_t rings;
    };
    const Case cases[] = {{64, 512}, {100, 512}, {10, 80}, {0.25f, 2}, {0.24f, 0}, {0.2f, 0}, {0, 0}, {-3, 0}};
    for (const Case& c : cases) EXPECT_EQ(worm->ringCount(c.length), c.rings) << c.length;
}

TEST(Worm, LongMaximumSwitchesToThirtyTwoBitIndices) {
    Worm worm;
    worm.sides = 16;
    worm.segmentsPerUnit = 8;
    worm.prepare(100.0f);  // 800 rings: 16 * 4803 + 3 elements
    EXPECT_EQ(worm.indexSize(), 4);
}

TEST(Worm, UpdateWritesFromTheHeadBackwardsWithFixedTextureSpacing) {
    auto worm = spikeRoomWorm();
    std::vector<GeneratedVertex> vertices(worm->vertexCapacity());
    std::vector<uint16_t> indices(worm->indexCapacity());
    const float head = 20.0f, length = 4.0f;
    ASSERT_EQ(worm->generate(head, length, vertices.data(), indices.data()), 32);
    HelixPath path;
    const float dt = length / 32;
    for (int i = 0; i < 32; ++i) {
        Vector3 centre = path.evaluate(head - i * dt);
        for (int k = 0; k < 8; ++k) {
            const GeneratedVertex& v = vertices[i * 8 + k];
            EXPECT_NEAR((v.position - centre).length(), 0.3f, 1e-4f);
            EXPECT_FLOAT_EQ(v.v, i * 4.0f / 511);
            EXPECT_FLOAT_EQ(v.u, k / 7.0f);
        }
        // The closed profile repeats its first point as the seam vertex.
        EXPECT_NEAR((vertices[i * 8 + 7].position - vertices[i * 8].position).length(), 0.0f, 1e-5f);
    }
    // The start cap faces forwards, towards the head's direction of travel.
    Vector3 forwards = (path.evaluate(head) - path.evaluate(head - dt)).normalized();
    const GeneratedVertex& startCap = vertices[32 * 8];
    EXPECT_GT(startCap.normal.dot(forwards), 0.99f);
    for (uint32_t i = 0; i < tubeIndexCount(8, 32); ++i) ASSERT_LT(indices[i], tubeVertexCount(8, 32));
}

TEST(Worm, ShortWormWritesNothing) {
    auto worm = spikeRoomWorm();
    std::vector<GeneratedVertex> vertices(worm->vertexCapacity());
    std::vector<uint16_t> indices(worm->indexCapacity());
    EXPECT_EQ(worm->generate(5.0f, 0.2f, vertices.data(), indices.data()), 0);
}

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
    long before = allocations.load();
    int32_t total = 0;
    for (int frame = 0; frame < 100; ++frame)
        total += worm->generate(64.0f + frame * 0.1f, 0.5f + frame, vertices.data(), indices.data());
    EXPECT_EQ(allocations.load(), before);
    EXPECT_GT(total, 0);
    // The counter does count: this allocation shows.
    auto* probe = new int(3);
    EXPECT_EQ(allocations.load(), before + 1);
    delete probe;
}

}  // namespace
}  // namespace selvara
