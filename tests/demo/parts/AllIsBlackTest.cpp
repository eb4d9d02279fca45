// The dark section: its radial-blur windows and centre, the rail frames and trail laid along the
// virus path, the words' show spans, the scene layout it checks at load, and the whole part loaded
// from the baked data (rails texture read back, glow and radial blur swapped every frame, frames drawn
// into pictures/allisblack/).
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/SharedResources.h"
#include "demo/Timeline.h"
#include "demo/parts/AllIsBlack.h"
#include "effects/EffectsPicture.h"
#include "engine/animation/Controllers.h"
#include "engine/animation/StartStopNodeOp.h"
#include "engine/core/LoadReport.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "render/GradientNoise.h"
#include "render/RadialBlurEngine.h"
#include "support/GlTestContext.h"
#include "support/LoadedPartFixture.h"

using namespace greyfern;
using namespace selvara;

namespace {

// A linear channel through (time, value) keys.
Ref<Envelope> channel(std::initializer_list<std::pair<float, float>> keys) {
    // The lists passed in by this file's tests name their keys in ascending time order. Between
    // two keys the value follows a straight line, so {360, 0} and {370, 10} give 5 at beat 365.
    Ref<Envelope> envelope(new Envelope);
    for (const auto& [time, value] : keys) {
        EnvelopeKey key;
        key.time = time;
        key.value = value;
        key.shape = EnvelopeShape::Linear;
        envelope->addKey(key);
    }
    return envelope;
}

// A path that runs along +x, bends towards +z after beat 370 and climbs from 380.
struct BentPath {
    // The corners at 370 and 380 fall on rail beats (366 + 2i), so the chord from one rail to the
    // next stays inside one straight segment. Up to 370 x gains 1 per beat and z nothing; from 370
    // to 380 x gains 0.4 per beat and z 0.9.
    Ref<Envelope> x = channel({{360, 0}, {370, 10}, {380, 14}, {440, 30}});
    Ref<Envelope> y = channel({{360, 2}, {380, 2}, {440, 20}});
    Ref<Envelope> z = channel({{360, 0}, {370, 0}, {380, 9}, {440, 40}});
    // Must stay declared after x, y and z: members are initialised in declaration order, and the
    // functor is built from those three envelopes.
    EnvelopePipeFunctor functor{x, y, z, 0.3f};

    // Reads the envelopes directly rather than through the functor, so the expected positions do
    // not come from the object that is handed to the code under test.
    Vector3 at(float t) const { return Vector3(x->evaluate(t), y->evaluate(t), z->evaluate(t)); }
};

// Drops the fourth component; the rail test checks that one separately, as 1 for a position and 0
// for a forward.
Vector3 vec(const float v[4]) { return Vector3(v[0], v[1], v[2]); }

// Compares per component, not by distance. A miss is reported at this helper's own lines, so
// callers that loop set SCOPED_TRACE to show which case failed.
void expectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

// The windows are open at both ends: (366, 372.5) and (394, 401). Beats exactly on a bound are
// listed beside beats just inside, so turning one comparison into <= or >= makes a case fail.
TEST(AllIsBlackRadialBlur, WindowsExcludeTheirBounds) {
    const struct {
        float beat;
        bool inside;
    } cases[] = {
        {365.0f, false}, {366.0f, false}, {366.01f, true},  {369.0f, true},  {372.49f, true}, {372.5f, false},
        {380.0f, false}, {394.0f, false}, {394.01f, true},  {400.99f, true}, {401.0f, false}, {433.9f, false},
    };
    for (const auto& c : cases) EXPECT_EQ(AllIsBlack::radialBlurWindow(c.beat), c.inside) << c.beat;
}

TEST(AllIsBlackRadialBlur, CentreIsTheScreenPositionDividedOnceMoreByTheDepth) {
    // With an identity projection x view the clip coordinates are the point itself (w = 1).
    float origin[2];
    // Traced: x and y divided by w = 1 stay 0.2 and -0.4, the second division by the depth 0.5
    // gives 0.4 and -0.8, and the mapping 0.5 v + 0.5 from [-1, 1] to [0, 1] ends at 0.7 and 0.1.
    AllIsBlack::radialBlurOrigin(Matrix4(), Vector3(0.2f, -0.4f, 0.5f), origin);
    EXPECT_FLOAT_EQ(origin[0], 0.7f);
    EXPECT_FLOAT_EQ(origin[1], 0.1f);

    // Through a real camera a point on the view axis stays at the centre, and one off it lands farther
    // out than its screen position by the factor 1 / depth.
    const Matrix4 projection = perspective(45.0f, 1.6f, 1.0f, 512.0f);
    // With x and y at zero neither division can move the point, so this checks the mapping to the
    // middle of the screen alone.
    AllIsBlack::radialBlurOrigin(projection, Vector3(0.0f, 0.0f, -10.0f), origin);
    EXPECT_NEAR(origin[0], 0.5f, 1e-6f);
    EXPECT_NEAR(origin[1], 0.5f, 1e-6f);
    const Vector3 point(1.0f, 0.5f, -10.0f);
    AllIsBlack::radialBlurOrigin(projection, point, origin);
    // The camera looks along -z, so the clip w of a point at z = -10 is 10.
    const float w = 10.0f;
    const float ndcX = (projection(0, 0) * point.x) / w, ndcY = (projection(1, 1) * point.y) / w;
    const float ndcZ = (projection(2, 2) * point.z + projection(2, 3)) / w;
    EXPECT_NEAR(origin[0], 0.5f * ndcX / ndcZ + 0.5f, 1e-5f);
    EXPECT_NEAR(origin[1], 0.5f * ndcY / ndcZ + 0.5f, 1e-5f);
    // The depth here lies between 0 and 1, so dividing by it pushes the centre outwards. Without
    // the second division both sides would come out equal and this would fail.
    EXPECT_GT(origin[0], 0.5f * ndcX + 0.5f);
}

TEST(AllIsBlackRails, FramesFollowThePathWithoutTwisting) {
    BentPath path;
    const auto frames = AllIsBlack::railFrames(path.functor);
    // The first frame points along p(366.25) - p(366).
    expectNear(vec(frames[0].forward), (path.at(366.25f) - path.at(366.0f)).normalized());
    // Rail i stands at beat 366 + 2i. Its expected position and direction are worked out again
    // from the envelopes, while side and up are checked through their relations to forward.
    for (int32_t i = 0; i < AllIsBlack::RailCount; ++i) {
        SCOPED_TRACE(i);
        const float t = 366.0f + 2.0f * float(i);
        const Vector3 forward = vec(frames[size_t(i)].forward), side = vec(frames[size_t(i)].side),
                      up = vec(frames[size_t(i)].up);
        expectNear(vec(frames[size_t(i)].position), path.at(t));
        EXPECT_EQ(frames[size_t(i)].position[3], 1.0f);
        EXPECT_EQ(frames[size_t(i)].forward[3], 0.0f);
        // A right-handed orthonormal frame: side x up = forward.
        EXPECT_NEAR(forward.length(), 1.0f, 1e-5f);
        EXPECT_NEAR(side.length(), 1.0f, 1e-5f);
        EXPECT_NEAR(up.length(), 1.0f, 1e-5f);
        // Orthogonality is covered here too: two unit vectors have a cross product of length 1
        // only when they are perpendicular, and the order of the factors fixes the handedness.
        expectNear(side.cross(up), forward);
        // Rail 0 has no predecessor, so its direction comes from the short step ahead checked
        // above. Later rails look back: rail 3 at beat 372 points along p(372) - p(370) = (0.8, 0,
        // 1.8) before normalizing.
        if (i > 0) {
            expectNear(forward, (path.at(t) - path.at(t - 2.0f)).normalized());
            // Each up is the previous one turned as little as the new forward needs.
            EXPECT_GT(up.dot(vec(frames[size_t(i - 1)].up)), 0.9f);
        }
    }
    // On the level stretch the rails lie flat.
    expectNear(vec(frames[0].up), Vector3(0.0f, 1.0f, 0.0f));
}

TEST(AllIsBlackTrail, RunsAreLaidEvenlyInTimeAlongThePath) {
    BentPath path;
    // The vector gets its full size first, because layTrail fills existing records. The cases
    // below read up to index 2559, so ParticleCount must be at least 2560.
    std::vector<ParticleRecord> particles(size_t(AllIsBlack::ParticleCount));
    AllIsBlack::layTrail(particles, path.functor);
    const struct {
        size_t index;
        // Two runs with a gap between them: 512 particles from beat 366 to 374, 8/511 of a beat
        // apart, then 2048 from 382 to 434, 52/2047 apart. Both ends of a run hold a particle,
        // hence the divisors one below the counts.
        float beat;
    } cases[] = {{0, 366.0f}, {511, 374.0f}, {512, 382.0f}, {1536, 382.0f + 52.0f * 1024.0f / 2047.0f}, {2559, 434.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const float* v = particles[c.index].values;
        // The tolerance is wider than the default because floats between 256 and 512 are about
        // 3e-5 apart, so a beat near 400 cannot be held to 1e-5.
        expectNear(Vector3(v[0], v[1], v[2]), path.at(c.beat), 1e-4f);
        for (int f = 3; f < 9; ++f) EXPECT_EQ(v[f], 0.0f);
        EXPECT_EQ(v[9], 0.2f);
        EXPECT_NEAR(v[10], c.beat, 1e-4f);
        EXPECT_EQ(v[11], 0.125f);
    }
}

namespace {

std::string envelopeBlock(const std::vector<std::pair<float, float>>& beatsAndValues) {
    std::string text = "{ Envelope\n  " + std::to_string(beatsAndValues.size()) + "\n";
    for (const auto& [beat, value] : beatsAndValues) {
        char key[96];
        // The file stores seconds while the tests think in beats: at 140 beats per minute beat 360
        // is written as 154.285714. Nine significant digits are enough to restore a float, which
        // matters for the cases that sit exactly on a bound.
        std::snprintf(key, sizeof key, "  Key %.9g %.9g 3 0 0 0 0 0 0 0\n", value, beat * 60.0 / 140.0);
        text += key;
    }
    return text + "  Behaviors 1 1\n}\n";
}

// A scene of word layers, each keyed on all nine channels at the given beats.
std::string wordScene(const std::vector<std::vector<float>>& keyBeats) {
    std::string text = "LWSC\n3\n\n";
    for (size_t i = 0; i < keyBeats.size(); ++i) {
        text += "LoadObjectLayer " + std::to_string(i + 1) + " Objects/text-1.lwo\nObjectMotion\nNumChannels 9\n";
        for (int c = 0; c < 9; ++c) {
            std::vector<std::pair<float, float>> keys;
            // Channels 6 to 8 are the scale and stay at 1; the other six simply hold their own
            // number, since this test looks at the keys' times and not at the values.
            for (float beat : keyBeats[i]) keys.emplace_back(beat, c >= 6 ? 1.0f : float(c));
            text += "Channel " + std::to_string(c) + "\n" + envelopeBlock(keys);
        }
        text += "\n";
    }
    return text;
}

}  // namespace

TEST(AllIsBlackWords, AWordShowsFromItsFirstKeyToTwoBeatsAfterItsLastAndOneKeyedOnceAlways) {
    std::istringstream in(wordScene({{360.0f, 365.0f, 370.0f}, {380.0f}}));
    // The tempo has to match the 140 in envelopeBlock, or the keys come back at other beats than
    // the ones written.
    Ref<LightwaveSceneLoader> reader(new LightwaveSceneLoader(140.0f));
    ASSERT_TRUE(reader->load(in));
    Ref<Mesh> text(new Mesh);
    // The ranges stay empty because nothing is drawn here; the nodes are only built and updated.
    text->setRanges(std::vector<MeshRange>(2));
    Ref<Node> model(new Group);
    StartStopNodeOp showWhileAnimated;
    ASSERT_TRUE(reader->createObjects(model, text, 0, 2, 1, &showWhileAnimated));

    Node& animated = *model->firstChild;
    Node& still = *animated.nextSibling;
    auto startStops = [](const Node& node) {
        return std::count_if(node.controllers.begin(), node.controllers.end(), [](const Ref<Controller>& c) {
            return dynamic_cast<const StartStopController*>(c.get()) != nullptr;
        });
    };
    EXPECT_EQ(startStops(animated), 1);
    EXPECT_EQ(startStops(still), 0);
    // The last key is at 370, so the word shows from 360 to 372 with both ends included. The
    // closing case jumps back to beat 0 and checks that the word hides again when time runs
    // backwards.
    const struct {
        float beat;
        bool shown;
    } cases[] = {{359.99f, false}, {360.0f, true}, {371.0f, true}, {372.0f, true}, {372.01f, false}, {0.0f, false}};
    for (const auto& c : cases) {
        animated.update(c.beat);
        still.update(c.beat);
        EXPECT_EQ(animated.enabled, c.shown) << c.beat;
        EXPECT_TRUE(still.enabled) << c.beat;
    }
}

TEST(AllIsBlackScene, LayoutCheckNamesWhatIsMissing) {
    // Items 1 to 30 stand for the words and 31 for the path; 0 and 32 keep their defaults. Each
    // call builds new envelopes, so a case that breaks one channel leaves the next case untouched.
    auto complete = [] {
        std::vector<SceneItem> items(33);
        for (int32_t i = 1; i <= 31; ++i) {
            items[size_t(i)].kind = SceneItemKind::ObjectLayer;
            for (Ref<Envelope>& c : items[size_t(i)].channels) c = channel({{360, 0}, {362, 1}});
        }
        return items;
    };
    struct Case {
        const char* what;
        void (*breakIt)(std::vector<SceneItem>&);
        const char* mentions;
    };
    // A null mention means the layout must pass. Cutting the list to 31 items leaves indices 0 to
    // 30 and so removes the path; a path channel without keys is refused just like a missing one.
    const Case cases[] = {
        {"complete", [](std::vector<SceneItem>&) {}, nullptr},
        {"31 items", [](std::vector<SceneItem>& items) { items.resize(31); }, "holds 31 items"},
        {"no path", [](std::vector<SceneItem>& items) { items[31].channels[2] = nullptr; }, "item 31"},
        {"empty path channel", [](std::vector<SceneItem>& items) { items[31].channels[0] = new Envelope; }, "item 31"},
        {"word without a channel", [](std::vector<SceneItem>& items) { items[7].channels[8] = nullptr; }, "item 7"},
        {"word not a layer", [](std::vector<SceneItem>& items) { items[30].kind = SceneItemKind::NullObject; },
         "item 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SceneItem> items = complete();
        c.breakIt(items);
        std::string problem;
        EXPECT_EQ(AllIsBlack::checkSceneLayout(items, problem), c.mentions == nullptr);
        if (c.mentions) {
            EXPECT_NE(problem.find(c.mentions), std::string::npos) << problem;
        }
    }
}

namespace {

// The show's shared resources at 640 x 400 from the baked data beside the tests, and the part on
// top of them; frames are drawn through the part's own render into the window's back buffer.
class AllIsBlackShowTest : public selvara::test::LoadedPart<AllIsBlack> {
protected:
    // Runs once for the suite, so the tests below share one loaded part and whatever state an
    // earlier test left on it.
    static void SetUpTestSuite() {
        loadPart({"data/scenes/allisblack.lws", "data/AllIsBlack.dat"},
                 {"terrain/terrain", "terrain/rails", "terrain/vector_text", "terrain/vector_text_lit",
                  "terrain/particle", "terrain/dome", "terrain/gradient", "deferred/geometry"});
    }
};

}  // namespace

TEST_F(AllIsBlackShowTest, TheBakedPartBuildsItsWordsPipesAndTrail) {
    EXPECT_EQ(part->textNodes.size(), size_t(AllIsBlack::TextItemCount));
    EXPECT_TRUE(MeshRegistry::contains("AllIsBlack_pipe1"));
    EXPECT_TRUE(MeshRegistry::contains("AllIsBlack_pipe2"));
    EXPECT_EQ(part->particleSystem->particles.size(), size_t(AllIsBlack::ParticleCount));
    EXPECT_GE(part->cameras.size(), 2u);
    // The text, glow and outline colours are the part's own, whatever the file holds.
    const float expected[3][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(part->terrainParams[5 + g][i], expected[g][i]);
}

TEST_F(AllIsBlackShowTest, TheRailTextureHoldsTheFramesOfTheScenePath) {
    Ref<LightwaveSceneLoader> reader(new LightwaveSceneLoader(140.0f));
    ASSERT_TRUE(reader->load("data/scenes/allisblack.lws"));
    const SceneItem& path = reader->sceneItems()[size_t(AllIsBlack::PathItem)];
    // The same 0.3 as in the path tests above. The frames are computed again from the scene file
    // and then compared bit for bit with what the load put on the GPU.
    EnvelopePipeFunctor functor(path.channels[0], path.channels[1], path.channels[2], 0.3f);
    const auto frames = AllIsBlack::railFrames(functor);

    const Ref<Texture>& texture = TextureRegistry::get("AllIsBlack_rails");
    ASSERT_TRUE(texture);
    const auto* buffer = static_cast<const TextureBuffer*>(texture.get());
    ASSERT_TRUE(buffer->buffer);
    // Filled with -1 so that a read-back that delivers nothing does not pass as data. Each rail
    // takes 16 floats: position, forward, side and up with four components each, 64 bytes in
    // total.
    std::vector<float> stored(size_t(AllIsBlack::RailCount) * 16, -1.0f);
    glBindBuffer(GL_TEXTURE_BUFFER, buffer->buffer->name);
    GLint size = 0;
    glGetBufferParameteriv(GL_TEXTURE_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, GLint(AllIsBlack::RailCount * 64));
    glGetBufferSubData(GL_TEXTURE_BUFFER, 0, GLsizeiptr(stored.size() * 4), stored.data());
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    // Viewing the frames as a flat float array relies on the frame struct being tightly packed;
    // padding or an extra member would shift the comparison.
    const auto* expected = reinterpret_cast<const float*>(frames.data());
    for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i], expected[i]) << "float " << i;
}

TEST_F(AllIsBlackShowTest, GlowAndRadialBlurSwapEveryFrameWhateverWasSet) {
    // 369 and 398 lie inside a window. 380 and 401 lie outside, and the jump back to 366 lands on
    // an open bound, so glow is expected there.
    for (float beat : {369.0f, 380.0f, 398.0f, 401.0f, 366.0f}) {
        SCOPED_TRACE(beat);
        const bool radial = AllIsBlack::radialBlurWindow(beat);
        // Switches set the other way round beforehand, as a data file might.
        part->composite->setEnabled(BlitEngine::RadialBlur, !radial);
        part->composite->setEnabled(BlitEngine::Glow, radial);
        frame(beat);
        EXPECT_EQ(part->composite->enabled[BlitEngine::RadialBlur], radial);
        EXPECT_EQ(part->composite->enabled[BlitEngine::Glow], !radial);
        if (radial) {
            // The origin comes from divisions by w and by the depth, so a value near zero in
            // either would show up here as infinity or NaN.
            const float* origin = part->composite->radialBlur().origin;
            EXPECT_TRUE(std::isfinite(origin[0]) && std::isfinite(origin[1]));
        }
    }
}

TEST_F(AllIsBlackShowTest, FramesShowTheValleyTheVirusAndTheWords) {
    for (float beat : {358.0f, 369.0f, 385.0f, 398.0f, 425.0f}) {
        SCOPED_TRACE(beat);
        std::vector<uint8_t> pixels = frame(beat);
        selvara::test::writePng("pictures/allisblack/beat-" + std::to_string(int(beat)) + ".png", Width, Height,
                                pixels);
        // A night scene, but never a black screen.
        EXPECT_GT(meanLuminance(pixels), 8.0);
    }
}

TEST_F(AllIsBlackShowTest, ASceneWithoutTheWordsKeysFailsTheLoadWithAReason) {
    std::ifstream in("data/scenes/allisblack.lws");
    std::stringstream text;
    text << in.rdbuf();
    std::string scene = text.str();
    // Drop the last channel of the fifth word (item 5).
    size_t item = 0;
    // Starting one past the previous match moves on to the next layer. Six matches lead to the
    // sixth layer, which is item 5 when counting from 0.
    for (int i = 0; i < 6; ++i) item = scene.find("LoadObjectLayer", item + 1);
    const size_t channel = scene.find("Channel 8", item);
    // The first closing brace after the channel's name ends its envelope; adding 2 takes the brace
    // and its line break along, so the rest of the scene still parses.
    const size_t end = scene.find("}\n", channel) + 2;
    ASSERT_NE(channel, std::string::npos);
    scene.erase(channel, end - channel);
    const std::string path = (std::filesystem::temp_directory_path() / "allisblack_broken.lws").string();
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before the loader opens it.
    std::ofstream(path) << scene;

    LoadReport::clear();
    Ref<AllIsBlack> broken(new AllIsBlack);
    broken->sceneFile = path;
    registerPart("AllIsBlack", broken, 354.0f, 434.0f);
    EXPECT_FALSE(loadParts());
    // Unloading comes before the assertions, so a failed ASSERT cannot leave the broken part
    // registered for later tests.
    unloadParts();
    ASSERT_FALSE(LoadReport::problems().empty());
    EXPECT_NE(LoadReport::problems().front().find("item 5"), std::string::npos) << LoadReport::problems().front();
    LoadReport::clear();
    std::filesystem::remove(path);
}
