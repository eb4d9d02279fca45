// The terrain of hexagons: how placement records become tiles and spikes, the placement file's
// failures, the sprites strung along the virus paths, the camera choice, and the whole part loaded
// from the baked data: its capture window, its "time" uniforms, a broken scene file, and frames
// rendered into pictures/hexterrain/.
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/SharedResources.h"
#include "demo/Timeline.h"
#include "demo/parts/HexTerrain.h"
#include "demo/parts/HexagonPlacements.h"
#include "effects/EffectsPicture.h"
#include "engine/core/LoadReport.h"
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

// Checks the part on three levels, from bare functions up to finished frames. The plain tests call
// the part's static functions, or a part that was never loaded, with hand-made records, envelopes
// and cameras, and compare the results with numbers worked out beforehand. The file tests write
// small placement files into a directory of their own and expect each broken one to stop the load
// with a reported reason. The show tests share one part loaded from the baked data, draw a frame
// at a chosen beat, then read back pixels, uniforms, instance counts and node states. Whatever a
// show test changes on that shared part has to be put back before the next frame that relies on
// it.
constexpr float Pi = 3.14159265f;

// The callers rely on a single key holding its value at any time, so the key's own time is left at
// its default.
Ref<Envelope> constantEnvelope(float value) {
    Ref<Envelope> envelope(new Envelope);
    EnvelopeKey key;
    key.value = value;
    envelope->addKey(key);
    return envelope;
}

// Linear keys (time, value) in order.
Ref<Envelope> keyed(std::initializer_list<std::pair<float, float>> keys) {
    Ref<Envelope> envelope(new Envelope);
    for (const auto& [time, value] : keys) {
        EnvelopeKey key;
        key.time = time;
        key.value = value;
        // Shape 3 makes the curve linear, which the sprite test needs to expect exact values at
        // the ends of a path.
        key.shape = 3;
        envelope->addKey(key);
    }
    return envelope;
}

}  // namespace

// The expected axis is the normalised cross product of q's normal with the up direction: (0.1, 1,
// 0) gives (0, 0, 1) and (0, 1, 1) gives (-1, 0, 0). For a normal straight up or down that product
// is zero, and the axis falls back to (1, 0, 0) with an angle of 0 or Pi.
TEST(HexTerrainPlacements, RecordsBecomeTilesOrSpikesWithTheirTurnAndScale) {
    struct Case {
        const char* what;
        // Position in the first three floats. The fourth enlarges a tile by a quarter per unit: 0
        // gives 1, 1 gives 1.25, 2 gives 1.5.
        float p[4];
        // Surface normal, not necessarily of unit length. The fourth float must have no effect,
        // which the value 7 in one case checks.
        float q[4];
        // A tile needs a height below 15 and a slope of at most 45 degrees. Height 15 exactly is
        // already a spike, while a normal of (1, 1, 0), exactly 45 degrees, is still a tile.
        bool tile;
        float axis[3];
        float angle;
        // Tiles shrink towards the height limit. At height 12 the ratio is 0.8, which lies 0.2 of
        // the way from 0.75 to 1; smoothstep gives 3 * 0.04 - 2 * 0.008 = 0.104, leaving 0.896.
        // Spikes keep their full scale.
        float scale;
    };
    // 1 - smoothstep(0.75, 1, 14.9 / 15) = 0.0020954; 1 - smoothstep(0.75, 1, 12 / 15) = 0.896.
    const Case cases[] = {
        {"low and tilted", {1, 14.9f, 2, 0}, {0.1f, 1, 0, 0}, true, {0, 0, 1}, 0.0996687f, 0.0020954f},
        {"the same, larger", {1, 14.9f, 2, 2}, {0.1f, 1, 0, 0}, true, {0, 0, 1}, 0.0996687f, 1.5f * 0.0020954f},
        {"at the height limit", {0, 15.0f, 0, 0}, {0, 1, 0, 0}, false, {1, 0, 0}, 0.0f, 1.0f},
        {"steep", {0, 5.0f, 0, 0}, {1, 0.98f, 0, 0}, false, {0, 0, 1}, std::acos(0.98f / std::hypot(1.0f, 0.98f)), 1.0f},
        {"just gentle enough", {0, 5.0f, 0, 1}, {1, 1, 0, 0}, true, {0, 0, 1}, Pi / 4, 1.25f},
        {"tilted along z, part way up", {0, 12.0f, 0, 0}, {0, 1, 1, 0}, true, {-1, 0, 0}, Pi / 4, 0.896f},
        {"flat, part way up", {0, 12.0f, 0, 0}, {0, 2, 0, 7}, true, {1, 0, 0}, 0.0f, 0.896f},
        {"facing down", {0, 3.0f, 0, 0}, {0, -1, 0, 0}, true, {1, 0, 0}, Pi, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HexagonPlacements::Placed placed = HexagonPlacements::place(c.p, c.q);
        EXPECT_EQ(placed.tile, c.tile);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(placed.instance.position[k], c.p[k], 1e-6f);
        EXPECT_NEAR(placed.instance.position[3], c.scale, 1e-4f);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(placed.instance.rotation[k], c.axis[k], 1e-5f);
        EXPECT_NEAR(placed.instance.rotation[3], c.angle, 1e-5f);
    }
}

// Too small a radius would make instances vanish at the edge of the picture, so each bound is
// tested against the farthest corners. The corners are measured from the instance's own position,
// and only the radius is compared.
TEST(HexTerrainCulling, BoundsHoldEveryCornerTheProgramsCanMakeAndTheListKeepsOrder) {
    // Corners as hexterrain.vs and spikes.vs place them at their widest: full glow and lift for a
    // tile; full rise, thrust, variation and sway for a spike (the turn keeps lengths).
    const auto instance = [](float y, float size) {
        HexagonInstance h{};
        h.position[1] = y;
        h.position[3] = size;
        return h;
    };
    // Size 0 matters too: the tile's corner then still lies 0.12 below its position, so the radius
    // may not shrink to nothing. Size 1.3 goes past the point where the lift stops growing.
    for (float size : {0.0f, 0.4f, 1.0f, 1.3f}) {
        const HexTerrain::InstanceBound tile = HexTerrain::tileBound(instance(6.0f, size));
        const float m = std::min(size, 1.0f);
        for (float y : {0.0f, 1.0f}) {
            // For size 1 and y = 1 the corner is (0.86, 0.4 - 0.12 + 0.9) = (0.86, 1.18), about
            // 1.46 from the centre.
            const Vector3 corner(0.86f * size, y * 0.16f * m * 2.5f - 0.12f + 0.9f * m, 0.0f);
            EXPECT_LE(corner.length(), tile.radius) << size << " " << y;
        }
        for (float ground : {15.0f, 45.0f}) {
            const HexTerrain::InstanceBound spike = HexTerrain::spikeBound(instance(ground, size));
            // Spikes on higher ground are taller: at size 1, ground 15 gives 1.2 * 1.18 = 1.416
            // and ground 45 gives 1.8 * 1.18 = 2.124. This factor multiplies the model's own
            // height of 3.
            const float height = size * (0.5f + ground / 50.0f + 0.4f) * 1.18f;
            // Radius and height of three rings of the spike's model: its foot, its shoulder and
            // its tip.
            for (const auto& [r, y] : {std::pair{0.35f, 0.0f}, std::pair{0.3f, 0.4f}, std::pair{0.0f, 3.0f}}) {
                const float along = y / 3.0f;
                // The sway grows with the square of the height, so the foot stays put and the tip
                // moves furthest, by 0.12 of the spike's length.
                const Vector3 corner(r * size * 1.6f + 0.12f * along * along * 3.0f * height, y * height,
                                     r * size * 1.6f);
                EXPECT_LE(corner.length(), spike.radius) << size << " " << ground << " " << y;
            }
        }
    }

    // An eye at the origin looking down -z, 90 degrees: in front, behind, reaching in over the right
    // plane (x = -z) by less than its radius, and wholly right of it.
    const Frustum frustum = Frustum::fromClipMatrix(perspective(90.0f, 1.0f, 1.0f, 100.0f));
    // The third centre is (12 - 10) / sqrt(2) = 1.41 outside the right plane, less than its radius
    // of 2.5, so it counts as visible. The fourth is 7.07 outside with radius 1 and drops out.
    // That leaves records 0, 2 and 4.
    const std::vector<HexTerrain::InstanceBound> bounds = {{Vector3(0.0f, 0.0f, -10.0f), 1.0f},
                                                           {Vector3(0.0f, 0.0f, 10.0f), 1.0f},
                                                           {Vector3(12.0f, 0.0f, -10.0f), 2.5f},
                                                           {Vector3(20.0f, 0.0f, -10.0f), 1.0f},
                                                           {Vector3(-3.0f, 2.0f, -50.0f), 0.5f}};
    InstanceList list;
    ASSERT_TRUE(list.reserve(int32_t(bounds.size())));
    list.push(3);  // cleared before listing
    HexTerrain::listVisible(bounds, frustum, list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.record(0), 0);
    EXPECT_EQ(list.record(1), 2);
    EXPECT_EQ(list.record(2), 4);
}

// Each path fills 1024 records, the first with items[11] and the second with items[12]. Times run
// from the first X key to the last in 1023 equal steps, so both end keys are hit exactly.
TEST(HexTerrainSprites, ItemTwelvesPathStartsAtRecord1024) {
    std::vector<SceneItem> items(13);
    items[11].channels[0] = keyed({{500, 0}, {520, 40}});
    items[11].channels[1] = keyed({{500, 10}});
    items[11].channels[2] = keyed({{500, -5}});
    items[12].channels[0] = keyed({{504, 100}, {506, 110}, {560, 200}});
    items[12].channels[1] = keyed({{504, 20}, {560, 30}});
    // The Z key at 490 lies before the first X key. The path must still start at 504, where Z is
    // 3, because X alone sets the time span.
    items[12].channels[2] = keyed({{490, 1}, {504, 3}});
    ASSERT_TRUE(HexTerrain::isSpritePath(items[11]) && HexTerrain::isSpritePath(items[12]));

    std::vector<ParticleRecord> records(size_t(HexTerrain::SpriteCount));
    HexTerrain::fillSprites(records, items);
    struct Expected {
        size_t record;
        float position[3];
        float time;
    };
    const Expected expected[] = {
        {0, {0, 10, -5}, 500},
        {1023, {40, 10, -5}, 520},
        {1024, {100, 20, 3}, 504},
        {2047, {200, 30, 3}, 560},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.record);
        const float* v = records[e.record].values;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], e.position[k], 1e-4f);
        // Floats 3 to 8 stay zero for each sprite; 9 and 11 are constants, and 10 carries the
        // record's time on the path.
        for (int k = 3; k < 9; ++k) EXPECT_EQ(v[k], 0.0f);
        EXPECT_EQ(v[9], 0.2f);
        EXPECT_NEAR(v[10], e.time, 1e-4f);
        EXPECT_EQ(v[11], 0.125f);
    }
    // Evenly in time between the first and the last key of X.
    EXPECT_NEAR(records[1025].values[10], 504.0f + 56.0f / 1023.0f, 1e-4f);
}

TEST(HexTerrainSprites, APathNeedsThreeChannelsAndXKeysSpanningTime) {
    struct Case {
        const char* what;
        // A null envelope and one without keys are separate cases, and both must be turned down
        // without being evaluated.
        Ref<Envelope> x, y, z;
        bool path;
    };
    const Case cases[] = {
        {"two keys", keyed({{1, 0}, {2, 0}}), keyed({{0, 0}}), keyed({{0, 0}}), true},
        {"one key", keyed({{1, 0}}), keyed({{0, 0}}), keyed({{0, 0}}), false},
        {"keys at one time", keyed({{3, 0}, {3, 1}}), keyed({{0, 0}}), keyed({{0, 0}}), false},
        {"no Z", keyed({{1, 0}, {2, 0}}), keyed({{0, 0}}), nullptr, false},
        {"Y without keys", keyed({{1, 0}, {2, 0}}), Ref<Envelope>(new Envelope), keyed({{0, 0}}), false},
    };
    for (const Case& c : cases) {
        SceneItem item;
        item.channels[0] = c.x;
        item.channels[1] = c.y;
        item.channels[2] = c.z;
        EXPECT_EQ(HexTerrain::isSpritePath(item), c.path) << c.what;
    }
}

// The part here was never loaded, so the camera choice in update may depend on nothing but the
// camera list and the switch. With three cameras, 1.5 picks index 1 and -0.5 picks index 2.
TEST(HexTerrainCamera, ASwitchBelowZeroSelectsTheLastCameraForViewAndCapture) {
    Ref<HexTerrain> part(new HexTerrain);
    Ref<Camera> first(new Camera(45, 1, 256)), second(new Camera(45, 1, 256)), third(new Camera(45, 1, 256));
    part->cameras = {first, second, third};
    for (const auto& [value, chosen] : {std::pair{-0.5f, third.get()}, std::pair{1.5f, second.get()}}) {
        part->cameraSwitch = constantEnvelope(value);
        part->update(540.0f, 0.0f);
        EXPECT_EQ(part->currentCamera.get(), chosen) << value;
        EXPECT_EQ(part->captureCamera.get(), chosen) << value;
    }
}

// Beat 530 itself must not capture. The time functions are compared exactly, so the quarter turn
// has to be subtracted in single precision, as the expectation does.
TEST(HexTerrainTiming, CapturesStrictlyAfterBeat530AndTheSpikesRunAQuarterTurnBehind) {
    EXPECT_FALSE(HexTerrain::capturesAt(529.99f));
    EXPECT_FALSE(HexTerrain::capturesAt(530.0f));
    EXPECT_TRUE(HexTerrain::capturesAt(530.01f));
    EXPECT_EQ(HexTerrain::tileTime(540.0f), 540.0f);
    EXPECT_EQ(HexTerrain::spikeTime(540.0f), 540.0f - 1.5707964f);
}

namespace {

class HexTerrainFileTest : public selvara::test::GlTest {
protected:
    // The process id in the directory's name keeps test runs at the same time apart. The load
    // report is shared, so it is emptied here; otherwise the first problem listed could come from
    // an earlier test.
    void SetUp() override {
        GlTest::SetUp();
        directory = std::filesystem::temp_directory_path() / ("hexterrain_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(directory);
        LoadReport::clear();
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed removal instead of throwing, so the
        // remaining clean-up still runs.
        std::error_code error;
        std::filesystem::remove_all(directory, error);
        LoadReport::clear();
        GlTest::TearDown();
    }

    // Eight floats, 32 bytes without padding. The bytes go into the file as they lie in memory, so
    // the order of the members is the file format.
    struct Record {
        float p[4];
        float q[4];
    };

    // The tag, the count word, the records, then `cut` bytes taken off the end.
    std::string write(const char* name, uint32_t count, const std::vector<Record>& records, size_t cut = 0) {
        std::string bytes = "HEXA";
        // The count goes out lowest byte first: 3 becomes 03 00 00 00. It is independent of how
        // many records follow, so a test can make the two disagree.
        for (int k = 0; k < 4; ++k) bytes.push_back(char((count >> (8 * k)) & 0xff));
        for (const Record& r : records) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        bytes.resize(bytes.size() - std::min(cut, bytes.size()));
        const std::string path = (directory / name).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when its path is returned.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    // Both records have an upright normal, so height alone decides: 5 is below the limit of 15 and
    // 30 is above it.
    static constexpr Record Tile{{0, 5, 0, 0}, {0, 1, 0, 0}};
    static constexpr Record Spike{{0, 30, 0, 0}, {0, 1, 0, 0}};

    std::filesystem::path directory;
};

}  // namespace

TEST_F(HexTerrainFileTest, BrokenOrOneSidedPlacementFilesFailWithAReason) {
    struct Case {
        const char* what;
        std::string path;
    };
    // Order matters, since the part below takes its file from cases[7]. The cuts leave 0 bytes for
    // the empty file, 6 for the header, and 68 of 72 for the partial record. The corrupt count
    // asks for about 137 GB, and its byte size would wrap in 32 bits.
    const Case cases[] = {
        {"missing", (directory / "absent.hexa").string()},
        {"empty", write("empty.hexa", 0, {}, 8)},
        {"header cut short", write("header.hexa", 2, {}, 2)},
        {"no records", write("zero.hexa", 0, {Tile, Spike})},
        {"records cut short", write("short.hexa", 3, {Tile, Spike})},
        {"last record cut short", write("partial.hexa", 2, {Tile, Spike}, 4)},
        {"corrupt count", write("huge.hexa", 0xffffffffu, {Tile, Spike})},
        {"only tiles", write("tiles.hexa", 2, {Tile, Tile})},
        {"only spikes", write("spikes.hexa", 2, {Spike, Spike})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HexagonPlacements placements;
        EXPECT_FALSE(placements.read(c.path));
        EXPECT_FALSE(placements.problem.empty());
    }

    // A good file must be split by kind: three records give two tiles and one spike.
    HexagonPlacements placements;
    ASSERT_TRUE(placements.read(write("both.hexa", 3, {Tile, Spike, Tile})));
    EXPECT_EQ(placements.tiles.size(), 2u);
    EXPECT_EQ(placements.spikes.size(), 1u);

    // The part stops at its first step with the file named, and the show does not load.
    Ref<HexTerrain> part(new HexTerrain);
    // A file with only tiles is well formed but still refused, because the part needs both kinds.
    part->placementFile = cases[7].path;
    registerPart(PartId::HexTerrain, part);
    EXPECT_FALSE(loadParts());
    // The report is read after unloading, so unloading must leave the problems in place.
    unloadParts();
    ASSERT_FALSE(LoadReport::problems().empty());
    EXPECT_NE(LoadReport::problems().front().find("tiles.hexa"), std::string::npos);
    EXPECT_FALSE(TextureRegistry::contains("hexterrain_data"));
}

namespace {

// The show's shared resources at 640 x 400, loaded from the baked data beside the tests, and the part
// on top of them; frames are drawn through the part's own render into the window's back buffer.
class HexTerrainShowTest : public selvara::test::LoadedPart<HexTerrain> {
protected:
    // Runs once for the whole suite, so the tests share one loaded part and what they change on it
    // carries over. The first list names data files, the second the shader programs the part draws
    // with.
    static void SetUpTestSuite() {
        loadPart({"data/models/terrain_hex-1.hexa", "data/HexTerrain.dat", "data/scenes/hexterrain.lws"},
                 {"terrain/terrain", "hexagons/hexterrain", "hexagons/spikes", "pincushion/pincushion_coord2",
                  "pincushion/spikeroom", "deferred/geometry", "terrain/gradient", "terrain/particle", "terrain/dome"});
    }

    // Relief as brightness, the normal's x and y in red and blue, upright as the camera saw it.
    static void writePinPicture(const std::string& path, const std::vector<float>& texels) {
        const int32_t w = part->pincushion->width, h = part->pincushion->height;
        std::vector<uint8_t> rgba(size_t(w * h * 4));
        for (int32_t i = 0; i < w * h; ++i) {
            const float* t = &texels[size_t(i) * 4];
            // A texel holds height, normal x, normal y and coverage. Height 4, normal (1, -1) and
            // coverage 1 give a relief of 0.5, and the bytes 127, 127 and 25 for red, green and
            // blue.
            const float relief = std::clamp(t[0] / 8.0f, 0.0f, 1.0f) * t[3];
            uint8_t* out = &rgba[size_t(i) * 4];
            out[0] = uint8_t(255.0f * std::clamp(relief * (0.6f + 0.4f * t[1]), 0.0f, 1.0f));
            out[1] = uint8_t(255.0f * relief);
            out[2] = uint8_t(255.0f * std::clamp(relief * (0.6f + 0.4f * t[2]), 0.0f, 1.0f));
            out[3] = 255;
        }
        selvara::test::writePng(path, w, h, rgba);
    }

    // Fills the capture target with a known value, so that a frame which captures can be told from
    // one that leaves the target alone. The default framebuffer is bound again because the next
    // frame is drawn there.
    static void markPinTarget(float mark) {
        device->bindFramebuffer(FramebufferRegistry::get("pincushion"));
        const float value[4] = {mark, mark, mark, mark};
        glClearBufferfv(GL_COLOR, 0, value);
        device->bindDefaultFramebuffer(Width, Height);
    }

    struct Stats {
        double mean = 0.0;
        double deviation = 0.0;
    };

    static Stats stats(const std::vector<uint8_t>& rgba) {
        Stats s;
        s.mean = meanLuminance(rgba, &s.deviation);
        return s;
    }
};

}  // namespace

TEST_F(HexTerrainShowTest, BakedContentGivesBothListsAndTheSceneItsCamerasAndPaths) {
    // The counts depend on the baked file, so only lower limits are tested.
    EXPECT_GT(part->tileCount, 500);
    EXPECT_GT(part->spikeCount, 500);
    EXPECT_TRUE(TextureRegistry::contains("hexterrain_data"));
    EXPECT_TRUE(TextureRegistry::contains("hexterrain_spikes"));
    EXPECT_EQ(part->cameras.size(), 4u);
    EXPECT_EQ(part->virusNodes.size(), 2u);
    // One box stands for each texel of the captured picture; a changed texture size must change
    // the instance count with it.
    EXPECT_EQ(part->pinBoxes->instanceCount, part->pincushion->width * part->pincushion->height);
    // Spot lights became projectors of the lattice image.
    EXPECT_FALSE(part->lights.empty());
}

TEST_F(HexTerrainShowTest, TheCaptureRunsOnlyAfterBeat530) {
    // A value above 1 that is read back unchanged also shows that the target stores plain floats,
    // not values limited to the range 0 to 1.
    const float mark = 7.0f;
    struct Case {
        float beat;
        bool captures;
    };
    for (const Case c : {Case{529.0f, false}, Case{530.0f, false}, Case{530.01f, true}}) {
        SCOPED_TRACE(c.beat);
        // Marked again before each frame, so that no case sees what an earlier one captured.
        markPinTarget(mark);
        frame(c.beat);
        const std::vector<float> texels = pinTexels();
        const bool marked = std::all_of(texels.begin(), texels.end(), [&](float v) { return v == mark; });
        EXPECT_EQ(!marked, c.captures);
        EXPECT_EQ(part->pinNode->enabled, c.captures);
        // The node used for capturing has to be off once the frame is done, whether or not a
        // capture took place.
        EXPECT_FALSE(part->pinCaptureNode->enabled);
        EXPECT_EQ(part->captureCamera->nearPlane, 1.0f);
        EXPECT_EQ(part->captureCamera->farPlane, 256.0f);
    }
}

// A program keeps its uniform values after drawing, so reading them back gives what the frame last
// uploaded. An exact match is expected.
TEST_F(HexTerrainShowTest, At540TheTilesTimeIs540AndTheSpikesAQuarterTurnLess) {
    frame(540.0f);
    struct Case {
        const Ref<Program>& program;
        float time;
    };
    for (const Case& c : {Case{part->tileProgram, 540.0f}, Case{part->spikeProgram, 540.0f - 1.5707964f}}) {
        const UniformInfo* time = c.program->findUniform("time");
        ASSERT_TRUE(time) << c.program->programName;
        float value = 0.0f;
        glGetUniformfv(c.program->name, time->location, &value);
        EXPECT_EQ(value, c.time) << c.program->programName;
    }
}

TEST_F(HexTerrainShowTest, LeavingOutTheTilesAndSpikesOutOfSightChangesNoPixel) {
    // At 512 the camera looks across part of the field; at 540 it sees every tile, and the spikes.
    for (float beat : {512.0f, 540.0f}) {
        SCOPED_TRACE(beat);
        // The frame fills the instance lists, so the counts are read after it. This first one uses
        // the real bounds.
        const std::vector<uint8_t> culled = frame(beat);
        EXPECT_GT(part->tiles->instanceCount, 0);
        if (beat < HexTerrain::PinScreenBeat) EXPECT_LT(part->tiles->instanceCount, part->tileCount);
        EXPECT_LT(part->spikes->instanceCount, part->spikeCount);
        // Bounds that reach everywhere list every instance.
        const std::vector<HexTerrain::InstanceBound> tiles = part->tileBounds, spikes = part->spikeBounds;
        // A radius this large reaches inside each plane of the view from anywhere on the terrain,
        // so nothing is dropped.
        for (HexTerrain::InstanceBound& b : part->tileBounds) b.radius = 1e6f;
        for (HexTerrain::InstanceBound& b : part->spikeBounds) b.radius = 1e6f;
        const std::vector<uint8_t> all = frame(beat);
        EXPECT_EQ(part->tiles->instanceCount, part->tileCount);
        EXPECT_EQ(part->spikes->instanceCount, part->spikeCount);
        // The part is shared by the suite; without this, later tests would draw with bounds that
        // cull nothing.
        part->tileBounds = tiles;
        part->spikeBounds = spikes;
        // Compared byte for byte, so culling must also keep the drawing order, and two frames at
        // one beat must come out the same.
        EXPECT_TRUE(culled == all);
    }
}

TEST_F(HexTerrainShowTest, FramesAreLitAndTheAnimalRisesFromThePins) {
    for (float beat : {502.0f, 515.0f, 528.0f, 534.0f, 548.0f, 558.0f}) {
        SCOPED_TRACE(beat);
        const std::vector<uint8_t> pixels = frame(beat);
        selvara::test::writePng("pictures/hexterrain/beat-" + std::to_string(int(beat)) + ".png", Width, Height, pixels);
        const Stats s = stats(pixels);
        // The mean rules out a black frame and the deviation an evenly grey one, which would pass
        // the first check.
        EXPECT_GT(s.mean, 12.0);
        EXPECT_GT(s.deviation, 12.0);
        if (beat < HexTerrain::PinScreenBeat) continue;
        // The animal covers part of the captured picture, never all of it.
        const std::vector<float> texels = pinTexels();
        writePinPicture("pictures/hexterrain/pins-" + std::to_string(int(beat)) + ".png", texels);
        size_t covered = 0;
        // Starts at float 3 and steps by 4, so it reads the coverage of each texel. The animal
        // must cover more than a hundredth and less than half of them.
        for (size_t i = 3; i < texels.size(); i += 4) covered += texels[i] > 0.5f;
        const size_t count = texels.size() / 4;
        EXPECT_GT(covered, count / 100);
        EXPECT_LT(covered, count / 2);
    }
}

TEST_F(HexTerrainShowTest, ASceneWithoutTheVirusPathsFailsTheLoad) {
    // The baked scene cut off before its first virus: eleven items are left.
    std::ifstream in("data/scenes/hexterrain.lws");
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    // The part takes its paths from items 11 and 12, counted from zero. Cutting here leaves items
    // 0 to 10, so both are missing.
    const size_t cut = content.find("LoadObjectLayer 1 Objects/virus.lwo");
    ASSERT_NE(cut, std::string::npos);
    content.resize(cut);
    const std::string path = (std::filesystem::temp_directory_path() / ("hexterrain_cut_" + std::to_string(getpid()) + ".lws")).string();
    std::ofstream(path) << content;

    // Emptied first so that the last problem in the report belongs to this load.
    LoadReport::clear();
    Ref<HexTerrain> broken(new HexTerrain);
    broken->sceneFile = path;
    EXPECT_FALSE(broken->load());
    // Unloading follows a load that stopped part way, so it has to cope with a part that is only
    // partly set up.
    broken->unload();
    ASSERT_FALSE(LoadReport::problems().empty());
    EXPECT_NE(LoadReport::problems().back().find("items"), std::string::npos) << LoadReport::problems().back();
    LoadReport::clear();
    std::filesystem::remove(path);
}
