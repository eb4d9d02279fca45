// The finale part: its speck recipe, camera choice and "time" values, the hexagon file's loading and
// its failures, and frames of the whole part rendered from the baked data into pictures/hexagons/.
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/EffectsPicture.h"
#include "demo/SharedResources.h"
#include "demo/Timeline.h"
#include "demo/parts/Hexagons.h"
#include "demo/parts/PartRandom.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/InstanceList.h"
#include "render/GradientNoise.h"
#include "support/GlTest.h"
#include "support/LoadedPartFixture.h"

using namespace greyfern;
using namespace selvara;

namespace {

// The generator's uniform value for a state, worked out without the generator.
float uniformOf(uint32_t state) {
    // 0x40000000 is the bit pattern of 2.0f, and the upper 23 bits of the state fill the mantissa,
    // giving a float in [2, 4) and a result in [-1, 1) after the subtraction. For state 16807 the
    // shift leaves 32, the float is 2 + 2^-17, and the result is about -0.99999237.
    uint32_t bits = (state >> 9) | 0x40000000u;
    float value;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules that a pointer
    // cast would.
    std::memcpy(&value, &bits, sizeof value);
    return value - 3.0f;
}

// The field on the unit grid: record r = row * 128 + column stands at (column, 0, row), at rest
// hill 0 (so from 0 to 3 high).
std::vector<float> unitGridField() {
    const int32_t size = Hexagons::FieldSize;
    std::vector<float> records(size_t(size * size) * 4, 0.0f);
    for (int32_t r = 0; r < size * size; ++r) {
        records[size_t(r) * 4] = float(r % size);
        records[size_t(r) * 4 + 2] = float(r / size);
    }
    return records;
}

// Each call fills a new list from the start. The tests rely on fillParticles() giving the same
// specks each time, since they compare them with a separate replay of the generator.
std::vector<ParticleRecord> specks() {
    std::vector<ParticleRecord> records(size_t(Hexagons::ParticleCount));
    Hexagons::fillParticles(records);
    return records;
}

Ref<Envelope> constantEnvelope(float value) {
    Ref<Envelope> envelope(new Envelope);
    EnvelopeKey key;
    key.value = value;
    envelope->addKey(key);
    return envelope;
}

}  // namespace

// The generator starts from 1 and multiplies by 16807, so its first state is 16807. The first x is
// then 32 * -0.99999237, about -31.99976.
TEST(HexagonsSpecks, FirstSpeckXComesFromTheGeneratorsFirstStep) {
    std::vector<ParticleRecord> records = specks();
    EXPECT_FLOAT_EQ(records[0].values[0], 32.0f * uniformOf(16807u));
}

// The first loop checks the ranges of each group. The second part replays the generator draw by
// draw, which also fixes the order and the number of draws: changing either in fillParticles()
// shifts every later speck.
TEST(HexagonsSpecks, GroupsFollowTheirRecipesWithOneGeneratorRunningOn) {
    std::vector<ParticleRecord> records = specks();
    for (int32_t i = 0; i < Hexagons::ParticleCount; ++i) {
        const float* v = records[size_t(i)].values;
        SCOPED_TRACE(i);
        for (int k = 3; k < 9; ++k) EXPECT_EQ(v[k], 0.0f);
        EXPECT_GE(v[10], -3.1415927f);
        EXPECT_LT(v[10], 3.1415927f);
        if (i < Hexagons::LowSpeckEnd) {
            // These ranges follow from a uniform value in [-1, 1): times 32 it gives x and z, and
            // plus 1 it gives a height in [0, 2).
            EXPECT_TRUE(std::fabs(v[0]) <= 32.0f && v[1] >= 0.0f && v[1] < 2.0f && std::fabs(v[2]) <= 32.0f);
            EXPECT_TRUE(v[9] >= 0.1f && v[9] < 0.5f);
        } else if (i < Hexagons::HighSpeckEnd) {
            EXPECT_TRUE(v[1] >= 2.0f && v[1] < 6.0f);
            EXPECT_TRUE(v[11] >= 0.0f && v[11] < 0.4f);
        } else {
            // The upper half of the ellipsoid with semi-axes 256, 64, 256.
            EXPECT_GE(v[1], 0.0f);
            // A unit direction scaled by the semi-axes gives a sum of exactly 1 before rounding.
            // The topmost point (0, 64, 0), for example, gives 0 + 1 + 0.
            float e = (v[0] / 256) * (v[0] / 256) + (v[1] / 64) * (v[1] / 64) + (v[2] / 256) * (v[2] / 256);
            EXPECT_NEAR(e, 1.0f, 1e-4f);
            EXPECT_TRUE(v[9] >= 0.2f && v[9] < 1.0f);
            EXPECT_TRUE(v[11] >= 0.0f && v[11] < 0.4f);
        }
    }

    // The second and third groups start where the generator left off: the Gaussian of every first-group
    // speck included, no restart at a group boundary.
    PartRandom random(1);
    for (int32_t i = 0; i < Hexagons::LowSpeckEnd; ++i) {
        // Declarations separated by commas are evaluated from left to right, so u1 is certainly
        // drawn before u2. As arguments of one function call the two draws would have no fixed
        // order.
        float u1 = random.uniform(), u2 = random.uniform();
        // These three draws are not compared, but they have to be made to keep the replay in step
        // with the recipe.
        for (int k = 0; k < 3; ++k) random.uniform();
        float g = random.gaussian(1.0f);
        // Speck 1 is the first that can only match if all draws of speck 0, its Gaussian included,
        // were used up in the same way.
        if (i == 1) {
            EXPECT_FLOAT_EQ(records[1].values[0], 32.0f * u1);
            EXPECT_FLOAT_EQ(records[1].values[1], u2 + 1.0f);
            EXPECT_FLOAT_EQ(records[1].values[11], 0.5f * g + 0.5f);
        }
    }
    // With the whole first group replayed, the very next draw is the x of record 256, the first of
    // the second group.
    EXPECT_FLOAT_EQ(records[256].values[0], 32.0f * random.uniform());
    // The second group takes six uniform draws per speck and no Gaussian; x was the first, so five
    // are left.
    for (int k = 0; k < 5; ++k) random.uniform();
    // Speck 256 is already used up above, so the loop starts one later. Specks 257 to 767 take 511
    // * 6 = 3066 draws and lead up to record 768, the first of the third group.
    for (int32_t i = Hexagons::LowSpeckEnd + 1; i < Hexagons::HighSpeckEnd; ++i)
        for (int k = 0; k < 6; ++k) random.uniform();
    float x = random.uniform(), y = random.uniform(), z = random.uniform();
    float length = std::sqrt(x * x + y * y + z * z);
    EXPECT_FLOAT_EQ(records[768].values[0], 256.0f * x / length);
    // The absolute value folds directions below the ground into the upper half, and the length is
    // the same with or without it.
    EXPECT_FLOAT_EQ(records[768].values[1], 64.0f * std::fabs(y) / length);
}

// With two cameras, 1.5 rounds down to index 1, and 5 lies past the end and stays at the last
// camera. The value 0.5 at the end shows that the first camera can still be chosen.
TEST(HexagonsCamera, SwitchValuesOneAndAHalfAndFiveSelectTheSecondOfTwoCameras) {
    for (float value : {1.5f, 5.0f}) {
        Ref<Hexagons> part(new Hexagons);
        Ref<Camera> first(new Camera(45, 1, 256)), second(new Camera(45, 1, 256));
        part->cameras = {first, second};
        part->cameraSwitch = constantEnvelope(value);
        part->update(570.0f, 0.0f);
        EXPECT_EQ(part->currentCamera.get(), second.get()) << value;
    }
    Ref<Hexagons> part(new Hexagons);
    Ref<Camera> first(new Camera(45, 1, 256)), second(new Camera(45, 1, 256));
    part->cameras = {first, second};
    part->cameraSwitch = constantEnvelope(0.5f);
    part->update(570.0f, 0.0f);
    EXPECT_EQ(part->currentCamera.get(), first.get());
}

// Both functions are exact at beat 600, so plain equality is enough: 600 for the prisms and 2 *
// 600 = 1200 for the specks.
TEST(HexagonsTime, ThePrismsRunOnTheBeatAndTheSpecksTwiceAsFast) {
    EXPECT_EQ(Hexagons::hexagonTime(600.0f), 600.0f);
    EXPECT_EQ(Hexagons::particleTime(600.0f), 1200.0f);
}

TEST(HexagonsWalk, TheFieldIsWalkedAlongTheViewsLargerGroundAxisTowardsWhereItLooks) {
    // Where the eye looks in the world, and the "walk" it gives: (column-major, x downwards, z downwards).
    const struct {
        Vector3 forward;
        // The forward vector (-0.6, -0.9, 0.3) gives 1 because 0.6 is larger than 0.3, then 1
        // because x is negative, then 0 because z is positive. Its height of -0.9 is the largest
        // part but has no say, since only the ground axes are compared.
        Vector3 walk;
    } cases[] = {
        {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}},   {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.9f, -0.3f, 0.3f}, {1.0f, 0.0f, 0.0f}},   {{-0.9f, -0.3f, -0.3f}, {1.0f, 1.0f, 1.0f}},
        {{0.3f, -0.9f, -0.6f}, {0.0f, 0.0f, 1.0f}},  {{-0.6f, -0.9f, 0.3f}, {1.0f, 1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        // The eye looks down its -z axis, which is the third row of the view matrix.
        Matrix4 view;
        view(2, 0) = -c.forward.x;
        view(2, 1) = -c.forward.y;
        view(2, 2) = -c.forward.z;
        const Vector3 walk = Hexagons::fieldWalk(view);
        EXPECT_EQ(walk.x, c.walk.x) << c.forward.x << " " << c.forward.z;
        EXPECT_EQ(walk.y, c.walk.y) << c.forward.x << " " << c.forward.z;
        EXPECT_EQ(walk.z, c.walk.z) << c.forward.x << " " << c.forward.z;
    }
}

TEST(HexagonsCulling, OnlyPrismsTheCameraCanSeeAreListedInWalkOrder) {
    const int32_t size = Hexagons::FieldSize;
    const std::vector<float> records = unitGridField();
    std::vector<Hexagons::PrismBound> bounds(size_t(size * size));
    Hexagons::prismBounds(records, bounds);
    EXPECT_FLOAT_EQ(bounds[5].centre.x, 5.0f);
    EXPECT_FLOAT_EQ(bounds[5].centre.y, 1.5f);
    EXPECT_FLOAT_EQ(bounds[5].radius, std::sqrt(1.0f + 1.5f * 1.5f));

    // An eye over (10, 20, 10) looking straight down with 90 degrees: it sees x and z within its
    // height above a point of 10; a prism's bound (centre 18.5 below, radius 1.8) reaches 21.
    const Matrix4 view = Matrix4::rotationX(3.1415927f / 2.0f) * Matrix4::translation({-10.0f, -20.0f, -10.0f});
    const Frustum frustum = Frustum::fromClipMatrix(perspective(90.0f, 1.0f, 1.0f, 100.0f) * view);
    InstanceList list;
    ASSERT_TRUE(list.reserve(size * size));
    list.push(1);  // cleared before listing
    Hexagons::listVisiblePrisms(bounds, frustum, Vector3(0.0f, 0.0f, 0.0f), list);
    ASSERT_GT(list.size(), 0);
    EXPECT_LT(list.size(), 40 * 40);
    for (int32_t i = 0; i < list.size(); ++i) {
        const int32_t r = list.record(i);
        EXPECT_LE(std::abs(r % size - 10), 21) << r;
        EXPECT_LE(std::abs(r / size - 10), 21) << r;
        if (i > 0) EXPECT_GT(r, list.record(i - 1));  // row after row, x upwards
    }
    // The prism under the eye is there; one far along the row is not.
    const auto listed = [&list](int32_t record) {
        for (int32_t i = 0; i < list.size(); ++i)
            if (list.record(i) == record) return true;
        return false;
    };
    EXPECT_TRUE(listed(10 * size + 10));
    EXPECT_FALSE(listed(10 * size + 100));
    // Walking columns with x and z downwards lists the same records, column after column from the far
    // corner.
    InstanceList walked;
    ASSERT_TRUE(walked.reserve(size * size));
    Hexagons::listVisiblePrisms(bounds, frustum, Vector3(1.0f, 1.0f, 1.0f), walked);
    ASSERT_EQ(walked.size(), list.size());
    EXPECT_EQ(walked.record(0), list.record(list.size() - 1));
    EXPECT_EQ(walked.record(1) % size, walked.record(0) % size);
    EXPECT_EQ(walked.record(1) / size, walked.record(0) / size - 1);
}

namespace {

// A close-packed field like the baked one: column c at x = 1.5 c, row r at z = 1.7320508 r, odd
// columns half a row further; record r * columns + c.
std::vector<float> packedField(int32_t columns, int32_t rows) {
    std::vector<float> records(size_t(columns * rows) * 4, 0.0f);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            float* record = &records[size_t(r * columns + c) * 4];
            record[0] = 1.5f * float(c);
            record[2] = 1.7320508f * float(r) + (c % 2 ? 0.8660254f : 0.0f);
        }
    return records;
}

}  // namespace

TEST(HexagonsSides, NeighboursAreFoundAcrossEachSideOfAClosePackedField) {
    const int32_t columns = 4, rows = 3;
    std::vector<float> records = packedField(columns, rows);
    // Record 11 (column 3, row 2) is moved off the lattice: it is nobody's neighbour.
    records[11 * 4] += 0.01f;
    std::vector<Hexagons::SideNeighbours> neighbours(size_t(columns * rows));
    Hexagons::prismNeighbours(records, neighbours);
    // Side k faces 30 + 60 k degrees: for the even column 2 of row 1 (record 6) that is
    // (column 3, row 1), (2, 2), (1, 1), (1, 0), (2, 0), (3, 0); for the odd column 1 of row 1
    // (record 5) (2, 2), (1, 2), (0, 2), (0, 1), (1, 0), (2, 1).
    const Hexagons::SideNeighbours even{7, 10, 5, 1, 2, 3}, odd{10, 9, 8, 4, 1, 6};
    EXPECT_EQ(neighbours[6], even);
    EXPECT_EQ(neighbours[5], odd);
    // At the field's corner (record 0) only three sides have a neighbour; the moved record has none
    // and is missing where it would have been.
    const Hexagons::SideNeighbours corner{1, 4, -1, -1, -1, -1};
    EXPECT_EQ(neighbours[0], corner);
    for (int32_t k = 0; k < Hexagons::PrismSides; ++k) EXPECT_EQ(neighbours[11][size_t(k)], -1) << k;
    EXPECT_EQ(neighbours[7][1], -1);
}

TEST(HexagonsSides, HeightsFollowTheShadersWaveAtTheShowsBeats) {
    // Rest heights and phases as the file holds them (x, hill, z, phase).
    const std::vector<float> records{0, 0.0f, 0, 0.0f, 0, 1.5f, 0, 2.0f, 0, 2.2f, 0, 6.1f, 0, 0.7f, 0, 4.4f};
    std::vector<Hexagons::PrismWave> waves(4);
    Hexagons::prismWaves(records, waves);
    std::vector<float> heights(4);
    for (float beat : {0.0f, 1.0f, 562.0f, 587.37f, 613.9f}) {
        Hexagons::prismHeights(waves, Hexagons::hexagonTime(beat), heights);
        for (size_t i = 0; i < 4; ++i) {
            // hexagons.vs in single precision.
            const float crest = 0.5f + 0.5f * std::sin(beat * 1.5707963f - records[i * 4 + 3]);
            const float shader = 0.6f + 0.6f * records[i * 4 + 1] + 2.4f * crest * crest * crest;
            EXPECT_NEAR(heights[i], shader, Hexagons::CoverMargin / 4.0f) << beat << " " << i;
        }
    }
    // At beat 1 the first prism (phase 0) is at its crest: its rest height and 2.4 more.
    Hexagons::prismHeights(waves, 1.0f, heights);
    EXPECT_NEAR(heights[0], 0.6f + 2.4f, 1e-5f);
}

TEST(HexagonsSides, SidesAreMarkedWhereANeighbourAsHighCoversThemOrTheyFaceAway) {
    // The unit-grid field of the culling test, with a hand-made neighbour table: every prism has
    // record + 1 across side 0 and record + 128 across side 1, nothing elsewhere.
    const int32_t size = Hexagons::FieldSize;
    const std::vector<float> records = unitGridField();
    std::vector<Hexagons::PrismBound> bounds(size_t(size * size));
    Hexagons::prismBounds(records, bounds);
    std::vector<Hexagons::SideNeighbours> neighbours(size_t(size * size));
    for (int32_t r = 0; r < size * size; ++r)
        neighbours[size_t(r)] = {r + 1 < size * size ? r + 1 : -1, r + size < size * size ? r + size : -1, -1, -1, -1, -1};
    std::vector<float> heights(size_t(size * size), 1.0f);
    const int32_t base = 40 * size + 40;
    heights[size_t(base + 1)] = 1.0f + 2.0f * Hexagons::CoverMargin;   // higher: side 0 covered
    heights[size_t(base + size)] = 1.0f + 0.5f * Hexagons::CoverMargin;  // within the margin: kept
    heights[size_t(base + 2)] = 0.5f;  // lower than both its neighbours
    // Seen straight down from over (40, 30, 40); the marks are made for an eye far off towards +x
    // and +z, which sides 0 and 1 of every listed prism face and sides 3 and 4 turn away from.
    const Matrix4 view = Matrix4::rotationX(3.1415927f / 2.0f) * Matrix4::translation({-40.0f, -30.0f, -40.0f});
    const Frustum frustum = Frustum::fromClipMatrix(perspective(90.0f, 1.0f, 1.0f, 100.0f) * view);
    InstanceList plain, marked;
    ASSERT_TRUE(plain.reserve(size * size));
    ASSERT_TRUE(marked.reserve(size * size));
    Hexagons::listVisiblePrisms(bounds, frustum, Vector3(0.0f, 0.0f, 0.0f), plain);
    Hexagons::SideCover cover{heights, neighbours, Vector3(100.0f, 30.0f, 100.0f)};
    Hexagons::listVisiblePrisms(bounds, frustum, Vector3(0.0f, 0.0f, 0.0f), marked, &cover);
    ASSERT_EQ(marked.size(), plain.size());
    const int32_t recordMask = (1 << Hexagons::SideMaskShift) - 1;
    auto sidesOf = [&](const InstanceList& list, int32_t record) {
        for (int32_t i = 0; i < list.size(); ++i)
            if ((list.record(i) & recordMask) == record) return list.record(i) >> Hexagons::SideMaskShift;
        ADD_FAILURE() << record << " not listed";
        return -1;
    };
    constexpr int32_t Facing = 1 | 2, Away = 8 | 16;
    int32_t covered = 0;
    for (int32_t i = 0; i < marked.size(); ++i) {
        EXPECT_EQ(marked.record(i) & recordMask, plain.record(i)) << i;  // same records, same order
        const int32_t sides = marked.record(i) >> Hexagons::SideMaskShift;
        EXPECT_EQ(sides & Away, Away) << i;
        covered += (sides & Facing) != 0;
    }
    EXPECT_EQ(sidesOf(marked, base) & Facing, 1);         // side 1's neighbour is within the margin
    EXPECT_EQ(sidesOf(marked, base - 1) & Facing, 0);     // its neighbour (base) is no higher
    EXPECT_EQ(sidesOf(marked, base + 2 - size) & Facing, 0);  // its side 1 faces the low prism
    EXPECT_EQ(sidesOf(marked, base + 1 - size) & Facing, 2);  // side 1 faces the high prism base + 1
    EXPECT_EQ(sidesOf(marked, base + 2) & Facing, 3);         // the low prism: both neighbours are higher
    EXPECT_EQ(covered, 3);

    // Near the eye no side is covered (the near plane may open a neighbour), though sides still face
    // away; an eye straight over a prism's axis sees none of its sides.
    Hexagons::SideCover nearCover{heights, neighbours, Vector3(43.0f, 4.0f, 42.0f)};
    Hexagons::listVisiblePrisms(bounds, frustum, Vector3(0.0f, 0.0f, 0.0f), marked, &nearCover);
    EXPECT_EQ(sidesOf(marked, base) & Facing, 0);
    Hexagons::SideCover overhead{heights, neighbours, Vector3(40.0f, 30.0f, 40.0f)};
    Hexagons::listVisiblePrisms(bounds, frustum, Vector3(0.0f, 0.0f, 0.0f), marked, &overhead);
    EXPECT_EQ(sidesOf(marked, base), 63);
}

namespace {

// Each test writes its hexagon files into a directory of its own process and removes it
// afterwards; the GL fixture is set up first and torn down last.
class HexagonsFileTest : public selvara::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        directory = std::filesystem::temp_directory_path() / ("hexagons_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(directory);
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(directory, error);
        GlTest::TearDown();
    }

    // A file with the given count word followed by `records` records whose floats count up.
    std::string write(const char* name, uint32_t count, uint32_t records, size_t extraBytes = 0) {
        std::string path = (directory / name).string();
        std::ofstream out(path, std::ios::binary);
        // The conversion to uint8_t keeps the low byte of each shifted value, so the count is
        // stored lowest byte first: 16384 becomes 00 40 00 00.
        unsigned char word[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
        out.write(reinterpret_cast<const char*>(word), 4);
        for (uint32_t i = 0; i < records * 4; ++i) {
            // Each float equals its own index in the file, so a shifted, missing or repeated value
            // can be recognized when it is read back. Floats hold whole numbers exactly up to
            // 2^24, far above the 80000 values used here.
            float value = float(i);
            out.write(reinterpret_cast<const char*>(&value), 4);
        }
        for (size_t i = 0; i < extraBytes; ++i) out.put(0);
        return path;
    }

    std::filesystem::path directory;
};

}  // namespace

TEST_F(HexagonsFileTest, EmptyShortOrTooSmallHexagonFilesFailTheLoad) {
    std::string truncatedCount = (directory / "two_bytes.hex").string();
    // The length is given because the text contains a zero byte, where a plain string would end.
    // The file holds only half of the four-byte count.
    std::ofstream(truncatedCount, std::ios::binary).write("\x10\x00", 2);
    struct Case {
        const char* what;
        std::string path;
    };
    // The count and the data vary separately. In partial.hex 16383 records and 12 more bytes leave
    // the last record 4 bytes short. The file few.hex is complete, so only its small count can
    // fail it. The largest count would need about 69 GB at 16 bytes per record.
    const Case cases[] = {
        {"missing file", (directory / "absent.hex").string()},
        {"count cut short", truncatedCount},
        {"zero records", write("zero.hex", 0, 0, 64)},
        {"records cut short", write("short.hex", 16384, 100)},
        {"last record cut short", write("partial.hex", 16384, 16383, 12)},
        {"fewer than the instances", write("few.hex", 100, 100)},
        {"corrupt count", write("huge.hex", 0xffffffffu, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Hexagons::readHexagonData(c.path));
        // The part fails at its first step, before anything else is looked up, and the timeline stops
        // the show's loading ("Failed to load demo").
        Ref<Hexagons> part(new Hexagons);
        // The path has to be set before loadParts(), which is where the part reads the file.
        part->hexagonFile = c.path;
        registerPart("Hexagons", part, 562.0f, 614.0f);
        EXPECT_FALSE(loadParts());
        // Unloading in each pass, although the load failed, clears up before the next part is
        // registered under the same name.
        unloadParts();
    }
    EXPECT_FALSE(TextureRegistry::contains("hexagon_data"));
}

// The file holds more records than the 16384 used in the failing cases, and all 20000 have to
// reach the buffer, not just the ones needed for drawing.
TEST_F(HexagonsFileTest, EveryRecordOfALargerFileIsUploadedUnchanged) {
    const uint32_t count = 20000;
    Ref<TextureBuffer> texture = Hexagons::readHexagonData(write("large.hex", count, count));
    ASSERT_TRUE(texture);
    ASSERT_TRUE(texture->buffer);
    EXPECT_EQ(texture->buffer->kind, BufferKind::Texture);
    // The file contains no negative value, so a place that the read-back leaves untouched still
    // holds -1 and fails the comparison.
    std::vector<float> stored(size_t(count) * 4, -1.0f);
    // The size and data queries below act on whichever buffer is bound to the texture buffer
    // target.
    texture->buffer->bind();
    GLint size = 0;
    glGetBufferParameteriv(GL_TEXTURE_BUFFER, GL_BUFFER_SIZE, &size);
    // 20000 records of four floats, 16 bytes each, make 320000 bytes.
    EXPECT_EQ(size, GLint(count * 16));
    glGetBufferSubData(GL_TEXTURE_BUFFER, 0, GLsizeiptr(stored.size() * 4), stored.data());
    texture->buffer->unbind();
    for (size_t i = 0; i < stored.size(); ++i)
        if (stored[i] != float(i)) FAIL() << "float " << i << " is " << stored[i];
}

namespace {

// The show's shared resources at 640 x 400, loaded from the baked data beside the tests, and the part
// on top of them; frames are drawn through the part's own render into the window's back buffer.
class HexagonsShowTest : public selvara::test::LoadedPart<Hexagons> {
protected:
    // The part is loaded once for the suite, and both tests below draw with that same instance.
    static void SetUpTestSuite() {
        loadPart({"data/hexagons.hex", "data/Hexagons.dat"}, {"hexagons/hexagons", "hexagons/particle"});
    }

    // The lit image the composite starts from, opaque for viewing.
    static std::vector<uint8_t> litImage() {
        std::vector<uint8_t> pixels(size_t(Width * Height * 4));
        const Ref<Texture>& lit = TextureRegistry::get("light_accumulation");
        // Without the texture the caller gets an image of zeros, which shows up as an empty
        // picture instead of a crash.
        if (!lit) return pixels;
        lit->bind();
        // GL writes the whole top level into the vector, so the texture has to be Width by Height.
        // Values outside 0 to 1 are clamped on the way to bytes.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        lit->unbind();
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
        return pixels;
    }

    struct Stats {
        double mean = 0.0;
        double deviation = 0.0;
        double litShare = 0.0;
    };

    // Brightness runs from 0 to 255 and a pixel counts as lit above 24. The picture must not be
    // empty, because the sums are divided by the pixel count.
    static Stats stats(const std::vector<uint8_t>& rgba) {
        Stats s;
        double sum = 0.0, squares = 0.0;
        size_t lit = 0, count = rgba.size() / 4;
        for (size_t i = 0; i < count; ++i) {
            double y = 0.299 * rgba[i * 4] + 0.587 * rgba[i * 4 + 1] + 0.114 * rgba[i * 4 + 2];
            sum += y;
            squares += y * y;
            if (y > 24.0) ++lit;
        }
        s.mean = sum / double(count);
        // The variance is the mean of the squares minus the square of the mean. Half the pixels at
        // 0 and half at 100 give 5000 - 2500, a deviation of 50. Rounding can push an even picture
        // slightly below zero, which the limit keeps away from the square root.
        s.deviation = std::sqrt(std::max(0.0, squares / double(count) - s.mean * s.mean));
        s.litShare = double(lit) / double(count);
        return s;
    }
};

}  // namespace

TEST_F(HexagonsShowTest, FramesOfTheFinaleAreLitAndVariedAndTheLastIsBlack) {
    EXPECT_GE(part->cameras.size(), 2u);
    for (float beat : {565.0f, 580.0f, 595.0f, 610.0f}) {
        SCOPED_TRACE(beat);
        std::vector<uint8_t> pixels = frame(beat);
        const std::string name = std::to_string(int(beat));
        selvara::test::writePng("pictures/hexagons/beat-" + name + ".png", Width, Height, pixels);
        selvara::test::writePng("pictures/hexagons/lit-" + name + ".png", Width, Height, litImage());
        Stats s = stats(pixels);
        // The frame at 610 is excused from the brightness checks because the finale ends in black,
        // but it still has to show some contrast. By 613.9 the mean has to be below 4.
        if (beat < 605.0f) {
            EXPECT_GT(s.mean, 15.0);
            EXPECT_GT(s.litShare, 0.15);
        }
        EXPECT_GT(s.deviation, 12.0);
    }
    std::vector<uint8_t> last = frame(613.9f);
    selvara::test::writePng("pictures/hexagons/beat-613.9.png", Width, Height, last);
    EXPECT_LT(stats(last).mean, 4.0);
}

TEST_F(HexagonsShowTest, DroppingTheSidesThatCannotShowLeavesThePictureAsItWas) {
    // Beat 587: a crest runs through the field, so sides stand both inside higher neighbours and
    // above lower ones.
    part->dropHiddenSides = false;
    const std::vector<uint8_t> every = frame(587.0f);
    part->dropHiddenSides = true;
    const std::vector<uint8_t> dropped = frame(587.0f);
    int32_t marked = 0;
    for (int32_t i = 0; i < part->visiblePrisms.size(); ++i) marked += part->visiblePrisms.record(i) >> Hexagons::SideMaskShift != 0;
    EXPECT_GT(marked, part->visiblePrisms.size() / 2);
    // Only pixels on the edges where a dropped side met its neighbour at the same depth may change.
    ASSERT_EQ(every.size(), dropped.size());
    size_t changed = 0;
    for (size_t i = 0; i < every.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(every[i + c]) - int(dropped[i + c])));
        changed += most > 2;
    }
    EXPECT_LT(double(changed) / double(Width * Height), 1e-3) << changed;
}

// One frame sets the uniforms of both programs, which are then read back from GL; `value` is
// reused, so each check comes directly after its own query.
TEST_F(HexagonsShowTest, AtBeat600ThePrismsTimeIs600AndTheSpecksTime1200) {
    frame(600.0f);
    float value = 0.0f;
    const UniformInfo* hexagonTime = part->hexagonProgram->findUniform("time");
    ASSERT_TRUE(hexagonTime);
    glGetUniformfv(part->hexagonProgram->name, hexagonTime->location, &value);
    EXPECT_EQ(value, 600.0f);
    const UniformInfo* particleTime = part->particleProgram->findUniform("time");
    ASSERT_TRUE(particleTime);
    glGetUniformfv(part->particleProgram->name, particleTime->location, &value);
    EXPECT_EQ(value, 1200.0f);
}
