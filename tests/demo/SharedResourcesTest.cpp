// The shared resource tables: the sizes of the render targets, the completeness of every framebuffer,
// the whole program list built from the real data/shaders, and the failures that must stop loading
// (a stage or include that is missing, empty or cyclic, a missing cube-map face).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>
#include <gtest/gtest.h>

#include "demo/SharedResources.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "support/GlTestContext.h"

using namespace greyfern;
using namespace selvara;
namespace fs = std::filesystem;

namespace {

// Parent folders are made first, so a name such as include/common.glsl works in a fresh folder.
// Opening the stream truncates, so a second write to the same path replaces the text. The stream
// is a temporary and closes at the end of the statement, before a later call reads the file.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Gives a test a current GL context and an empty folder, and clears the four registries
// afterwards. The registries are static, so entries left behind by one test would be counted by
// the size checks of the next.
class SharedResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        selvara::test::GlTestContext::instance().makeCurrent();
        // The process id keeps two test runs on one machine out of each other's folder. Tests
        // within one process reuse the same path one after another, which is why TearDown removes
        // it.
        scratch = fs::temp_directory_path() / ("selvara-shared-" + std::to_string(::getpid()));
        fs::create_directories(scratch);
    }

    void TearDown() override {
        TextureRegistry::clear();
        FramebufferRegistry::clear();
        ProgramRegistry::clear();
        MeshRegistry::clear();
        // With an error_code argument remove_all reports trouble there instead of throwing, so a
        // file that cannot be deleted does not fail the test.
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    fs::path scratch;
};

// The two middle cases hold the boundary: 1024 itself keeps the small map and 1025 is the first
// width to get 2048.
TEST(SharedResourceSizes, ShadowMapDoublesAboveWidth1024) {
    EXPECT_EQ(shadowMapSize(800), 1024);
    EXPECT_EQ(shadowMapSize(1024), 1024);
    EXPECT_EQ(shadowMapSize(1025), 2048);
    EXPECT_EQ(shadowMapSize(1280), 2048);
}

// The longer side becomes 128 and the other follows the aspect: 1280 x 720 gives 128 * 720 / 1280
// = 72. The 1920 and 1081 pair pins the rounding, which differs by orientation: the exact value is
// about 72.07, expected as 73 when it is the height and as 72 when it is the width.
TEST(SharedResourceSizes, SmallTargetKeepsClientAspectWith128OnTheLongerSide) {
    struct Case {
        int32_t clientWidth, clientHeight, width, height;
    };
    // An area without extent has no aspect: a square target, never one sized from 0/0.
    for (const Case& c : {Case{1280, 800, 128, 80}, Case{1280, 720, 128, 72}, Case{800, 1280, 80, 128},
                          Case{1000, 1000, 128, 128}, Case{1920, 1081, 128, 73}, Case{1081, 1920, 72, 128},
                          Case{0, 0, 128, 128}, Case{1280, 0, 128, 128}, Case{0, 800, 128, 128}}) {
        // No case expects 0, so a call that left its outputs unwritten would fail.
        int32_t width = 0, height = 0;
        smallTargetSize(c.clientWidth, c.clientHeight, width, height);
        EXPECT_EQ(width, c.width) << c.clientWidth << " x " << c.clientHeight;
        EXPECT_EQ(height, c.height) << c.clientWidth << " x " << c.clientHeight;
    }
}

TEST_F(SharedResourcesTest, RenderTargetsAndFramebuffersAreBuiltAtTheirSizes) {
    // The first pair sizes the full-size targets, the second is the client area, whose aspect the
    // small target takes. They differ here on purpose: 800 lines would give a small height of 80,
    // while 720 give 72.
    RenderTargetSizes sizes{1280, 800, 1280, 720};
    // This call writes the small target's size back into the struct, and the textures it registers
    // are what the framebuffers attach, so it has to come before createFramebuffers.
    ASSERT_TRUE(createRenderTextures(sizes));
    EXPECT_EQ(sizes.smallTargetWidth, 128);
    EXPECT_EQ(sizes.smallTargetHeight, 72);
    EXPECT_EQ(TextureRegistry::size(), 14u);
    ASSERT_TRUE(createFramebuffers(sizes));
    EXPECT_EQ(FramebufferRegistry::size(), 11u);

    struct Expected {
        const char* name;
        int32_t width, height;
    };
    // The eleven rows match the count checked above. Shadow is 2048 because 1280 is wider than
    // 1024, the blur and dof images are half of 1280 x 800, and pincushion takes the small size.
    for (const Expected& e : {Expected{"backbuffer", 1280, 800}, Expected{"gbuffer", 1280, 800},
                              Expected{"light_accumulation", 1280, 800}, Expected{"shadow", 2048, 2048},
                              Expected{"blur", 640, 400}, Expected{"blur_temp", 640, 400}, Expected{"dof", 640, 400},
                              Expected{"ssao_buffer", 1280, 800}, Expected{"edge_buffer", 1280, 800},
                              Expected{"mlaa_buffer", 1280, 800}, Expected{"pincushion", 128, 72}}) {
        const Ref<Framebuffer>& framebuffer = FramebufferRegistry::get(e.name);
        // An assertion that ends the test, because the following lines dereference the
        // framebuffer.
        ASSERT_TRUE(framebuffer) << e.name;
        EXPECT_NE(framebuffer->name, 0u) << e.name;
        EXPECT_EQ(framebuffer->width, e.width) << e.name;
        EXPECT_EQ(framebuffer->height, e.height) << e.name;
    }
    // The G-buffer and the back buffer share one depth-stencil texture.
    EXPECT_EQ(FramebufferRegistry::get("gbuffer")->slots[Framebuffer::DepthStencilSlot].texture,
              FramebufferRegistry::get("backbuffer")->slots[Framebuffer::DepthStencilSlot].texture);
    // The lit image carries it too, for passes after the lights that test against the scene.
    EXPECT_EQ(FramebufferRegistry::get("light_accumulation")->slots[Framebuffer::DepthStencilSlot].texture,
              FramebufferRegistry::get("gbuffer")->slots[Framebuffer::DepthStencilSlot].texture);
    EXPECT_EQ(FramebufferRegistry::get("gbuffer")->drawBufferCount, 2);

    // The registry hands out the base type and this cast is unchecked, so pass it names of
    // two-dimensional textures and never that of a cube map.
    auto texture2D = [](const char* name) { return static_cast<Texture2D*>(TextureRegistry::get(name).get()); };
    // With depth comparison on, sampling yields the result of a depth test rather than the stored
    // depth. The two depth textures must therefore differ in this setting, or shaders would read
    // the wrong kind of value from one of them.
    EXPECT_TRUE(texture2D("shadow_depth")->sampler.depthCompare);
    EXPECT_FALSE(texture2D("backbuffer_depth")->sampler.depthCompare);
    EXPECT_EQ(texture2D("normal_depth")->format, TextureFormat::RGBA32F);
    // Nearest returns stored texels unmixed; linear filtering would average neighbouring values
    // across an edge into one that belongs to neither side.
    EXPECT_EQ(texture2D("normal_depth")->sampler.minFilter, TextureFilter::Nearest);
    // Samples that reach past the border repeat the edge texel instead of wrapping round to the
    // opposite side of the image.
    EXPECT_EQ(texture2D("blur_color")->sampler.wrapS, TextureWrap::ClampToEdge);
}

TEST_F(SharedResourcesTest, AWindowThatNeverReportedItsSizeGetsTargetsForTheConfiguredOne) {
    // A zero client area falls back to the configured 1280 x 800, so the small height is 128 * 800
    // / 1280 = 80. Passing the zeros straight to smallTargetSize would give a 128 x 128 square
    // instead, so the fallback has to happen before that.
    RenderTargetSizes sizes{1280, 800, 0, 0};
    ASSERT_TRUE(createRenderTextures(sizes));
    EXPECT_EQ(sizes.smallTargetWidth, 128);
    EXPECT_EQ(sizes.smallTargetHeight, 80);
    ASSERT_TRUE(createFramebuffers(sizes));
    EXPECT_EQ(FramebufferRegistry::get("pincushion")->height, 80);
}

TEST_F(SharedResourcesTest, ASupersampledFrameGetsItsEffectImagesAtTheShownSize) {
    // 2560 x 1600 shown shrunk four times: blurs and occlusion as at 640 x 400, the rest full size.
    RenderTargetSizes sizes{2560, 1600, 2560, 1600};
    // The divisor applies to both sides: 2560 / 4 = 640 and 1600 / 4 = 400 for ssao_buffer. The
    // blur and dof images are halved once more, to 320 x 200. Tests that leave the divisor alone
    // expect the undivided sizes.
    sizes.effectDivisor = 4;
    ASSERT_TRUE(createRenderTextures(sizes));
    ASSERT_TRUE(createFramebuffers(sizes));
    for (const char* name : {"blur", "blur_temp", "dof"}) {
        EXPECT_EQ(FramebufferRegistry::get(name)->width, 320) << name;
        EXPECT_EQ(FramebufferRegistry::get(name)->height, 200) << name;
    }
    EXPECT_EQ(FramebufferRegistry::get("ssao_buffer")->width, 640);
    EXPECT_EQ(static_cast<Texture2D*>(TextureRegistry::get("ssao_buffer").get())->height, 400);
    for (const char* name : {"backbuffer", "gbuffer", "mlaa_buffer", "edge_buffer"})
        EXPECT_EQ(FramebufferRegistry::get(name)->width, 2560) << name;
}

TEST_F(SharedResourcesTest, ShadowMapFollowsTheConfiguredWidth) {
    // A width of 1024 stays below the doubling, and the map is square: its height is 1024 too, not
    // the configured 768. Framebuffer and texture are both checked since they have to agree.
    RenderTargetSizes sizes{1024, 768, 1024, 768};
    ASSERT_TRUE(createRenderTextures(sizes));
    ASSERT_TRUE(createFramebuffers(sizes));
    EXPECT_EQ(FramebufferRegistry::get("shadow")->width, 1024);
    EXPECT_EQ(static_cast<Texture2D*>(TextureRegistry::get("shadow_depth").get())->height, 1024);
}

// The real shader tree: every program of the list exists and links. The post-effect programs live
// beside the others; a tree without them yet is reported, not hidden.
TEST_F(SharedResourcesTest, EveryProgramOfTheSharedListLinks) {
    // The last argument asks for a geometry stage, which the first list is built with and the
    // second without. Paths are relative, so the test has to run from the folder that holds data/.
    for (const char* name : SharedProgramsA) EXPECT_TRUE(buildProgram(ShaderFolder, name, true)) << name;
    int32_t missingPost = 0;
    for (const char* listed : SharedProgramsB) {
        std::string name = listed;
        // rfind from position 0 tests for a leading "post/". A program is skipped just for an
        // absent .vs; one that has its .vs but a missing or broken .fs still fails below.
        if (name.rfind("post/", 0) == 0 && !fs::exists("data/shaders/" + name + ".vs")) {
            ++missingPost;
            continue;
        }
        EXPECT_TRUE(buildProgram(ShaderFolder, name, false)) << name;
    }
    // loadSharedPrograms fails as a whole when a listed program does not build, so it is tried
    // only if none was skipped. The count also requires that no name appears twice across the two
    // lists, as a repeated name would not add an entry.
    if (missingPost == 0) {
        EXPECT_TRUE(loadSharedPrograms());
        EXPECT_EQ(ProgramRegistry::size(), SharedProgramsA.size() + SharedProgramsB.size());
    } else {
        std::printf("[ note ] %d post-effect programs are not in this tree yet\n", missingPost);
    }
}

// A program registered again under a name it already has (from another part, say) never replaces the
// first one.
TEST_F(SharedResourcesTest, ASecondProgramOfTheSameNameNeverReplacesTheRegisteredOne) {
    Ref<Program> first = buildProgram("data/shaders/", "hexagons/hexterrain", true);
    ASSERT_TRUE(first);
    ProgramRegistry::add("hexagons/hexterrain", first);
    // Built without the geometry stage, so this is a separate program and the comparison below
    // shows which of the two the registry kept.
    ProgramRegistry::add("hexagons/hexterrain", buildProgram("data/shaders/", "hexagons/hexterrain", false));
    EXPECT_EQ(ProgramRegistry::get("hexagons/hexterrain"), first);
}

// Each stage of a program with a geometry stage, broken one way at a time. Only a geometry file that
// does not exist at all leaves a working program (without that stage); everything else is an empty
// result, which stops loading.
TEST_F(SharedResourcesTest, EveryStageMustLoadWhileAnAbsentGeometryFileIsNoStage) {
    // Folder and program name are joined as plain strings, hence the slash at the end.
    const std::string dir = (scratch / "shaders").string() + "/";
    // Each text calls scale(), which comes from the include, so a stage whose include was dropped
    // silently would not compile. The word "common" occurs once in each, which the replacements
    // below rely on.
    const std::string stages[3][2] = {
        {".vs", "#version 330 core\nin vec3 POSITION;\n#include <include/common.glsl>\n"
                "void main() { gl_Position = vec4(POSITION * scale(), 1.0); }\n"},
        {".fs", "#version 330 core\nout vec4 c;\n#include <include/common.glsl>\nvoid main() { c = vec4(scale()); }\n"},
        {".gs", "#version 330 core\nlayout(points) in;\nlayout(points, max_vertices = 1) out;\n"
                "#include <include/common.glsl>\n"
                "void main() { gl_Position = gl_in[0].gl_Position * scale(); EmitVertex(); EndPrimitive(); }\n"},
    };
    writeFile(dir + "include/common.glsl", "float scale() { return 1.0; }\n");
    writeFile(dir + "include/cycle_a.glsl", "#include <include/cycle_b.glsl>\n");
    writeFile(dir + "include/cycle_b.glsl", "#include <include/cycle_a.glsl>\n");
    // The values index faultNames, so both must keep the same order.
    enum Fault { Missing, Empty, MissingInclude, IncludeCycle, BadSyntax };
    const char* const faultNames[] = {"missing file", "empty file", "missing include", "include cycle", "bad syntax"};

    struct Case {
        int stage;
        Fault fault;
        bool builds;
    };
    // Three stages times five faults make 15 cases, and just one of them builds: stage 2, the .gs,
    // with its file missing.
    std::vector<Case> cases;
    for (int stage = 0; stage < 3; ++stage)
        for (Fault fault : {Missing, Empty, MissingInclude, IncludeCycle, BadSyntax})
            cases.push_back({stage, fault, stage == 2 && fault == Missing});

    int index = 0;
    for (const Case& c : cases) {
        // A fresh name per case keeps files of earlier cases from standing in for a missing one.
        // The case that builds is case10, which gets a .vs and a .fs but no .gs.
        const std::string name = "case" + std::to_string(index++);
        SCOPED_TRACE(std::string(stages[c.stage][0]) + " " + faultNames[c.fault]);
        for (int stage = 0; stage < 3; ++stage) {
            std::string text = stages[stage][1];
            if (stage == c.stage) {
                if (c.fault == Missing) continue;
                if (c.fault == Empty) text.clear();
                if (c.fault == MissingInclude) text.replace(text.find("common"), 6, "absent");
                if (c.fault == IncludeCycle) text.replace(text.find("common"), 6, "cycle_a");
                if (c.fault == BadSyntax) text += "this is not GLSL\n";
            }
            writeFile(dir + name + stages[stage][0], text);
        }
        // The geometry stage is asked for in every case; without it a broken .gs would go unread
        // and its faults would pass unnoticed.
        Ref<Program> program = buildProgram(dir, name, true);
        EXPECT_EQ(bool(program), c.builds);
        if (program) {
            EXPECT_TRUE(program->vertexShader && program->fragmentShader);
            EXPECT_FALSE(program->geometryShader);
        }
    }

    // The whole program, and the same files for a program without a geometry stage, which never
    // reads its .gs however broken it is.
    writeFile(dir + "whole.vs", stages[0][1]);
    writeFile(dir + "whole.fs", stages[1][1]);
    writeFile(dir + "whole.gs", stages[2][1]);
    Ref<Program> whole = buildProgram(dir, "whole", true);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->geometryShader);
    // Opening for writing leaves an existing file of zero length, which counts as a broken stage
    // and not as an absent one. The same files then build or fail depending on the last argument
    // alone.
    writeFile(dir + "whole.gs", "");
    EXPECT_TRUE(buildProgram(dir, "whole", false));
    EXPECT_FALSE(buildProgram(dir, "whole", true));
    // A shader tree that breaks a listed program fails the step, and so the show's load.
    EXPECT_FALSE(loadSharedPrograms(dir));
}

// Needs the baked textures and meshes beside the test executable.
class SharedContentTest : public SharedResourcesTest {
protected:
    void SetUp() override {
        SharedResourcesTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so it has to be asked
        // for here before going on.
        if (IsSkipped()) return;
        if (!fs::exists("data/textures/black.png") || !fs::exists("data/models/box-1.rmsh"))
            GTEST_SKIP() << "the baked textures and meshes are not in data/";
    }
};

TEST_F(SharedContentTest, TexturesCubeMapAndMeshesLoadWithTheirSampling) {
    ASSERT_TRUE(loadSharedTextures());
    // The extra one is the cube map, registered as a single texture under its own name. A face
    // such as viruslight_c04.png is also in the file list as a flat texture.
    EXPECT_EQ(TextureRegistry::size(), SharedTextureFiles.size() + 1);
    const Ref<Texture>& cube = TextureRegistry::get("cubemaps/viruslight");
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->kind, TextureKind::Cube);
    EXPECT_EQ(cube->sampler.wrapR, TextureWrap::ClampToEdge);
    const Ref<Texture>& floor = TextureRegistry::get("floor-diff.jpg");
    EXPECT_EQ(floor->sampler.minFilter, TextureFilter::LinearMipmapLinear);
    EXPECT_EQ(floor->sampler.wrapS, TextureWrap::Repeat);
    EXPECT_EQ(TextureRegistry::get("color_map5.png")->sampler.wrapS, TextureWrap::ClampToEdge);
    EXPECT_EQ(TextureRegistry::get("cubemaps/viruslight_c04.png")->sampler.wrapT, TextureWrap::ClampToEdge);

    ASSERT_TRUE(loadSharedMeshes());
    EXPECT_EQ(MeshRegistry::size(), SharedMeshFiles.size());
}

TEST_F(SharedContentTest, MissingCubeFaceOrTextureOrMeshFailsTheStep) {
    // Works on a copy, since the test deletes and damages files that other tests load from data/.
    fs::copy("data/textures", scratch / "textures", fs::copy_options::recursive);
    fs::remove(scratch / "textures/cubemaps/viruslight_c03.png");
    EXPECT_FALSE(loadSharedTextures((scratch / "textures").string() + "/"));
    // Starts the second load from an empty registry, so nothing left by the failed one can affect
    // it.
    TextureRegistry::clear();

    // Another face stands in for the removed one, so the set is complete again and the missing
    // snow.jpg is the sole reason for the next failure.
    fs::copy_file(scratch / "textures/cubemaps/viruslight_c02.png", scratch / "textures/cubemaps/viruslight_c03.png");
    fs::remove(scratch / "textures/snow.jpg");
    EXPECT_FALSE(loadSharedTextures((scratch / "textures").string() + "/"));

    fs::copy("data/models", scratch / "models", fs::copy_options::recursive);
    // The file still exists but is cut down to four bytes, so the load must fail on its content
    // and not on a missing file.
    std::ofstream(scratch / "models/dome-1.rmsh", std::ios::trunc) << "RMSH";
    EXPECT_FALSE(loadSharedMeshes((scratch / "models").string() + "/"));
}

}  // namespace
