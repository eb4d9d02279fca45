// The skeleton every part is built on, shown with the smallest part it allows: a scene file of one
// camera and one light, a data file of the settings block and one envelope (the gamma), and a floor
// of its own. It opens its files, gets its camera with the standard lens and its light, draws a lit
// frame through the composite, and fails with a reason when a file is missing or ends early.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/parts/PartScene.h"
#include "engine/core/LoadReport.h"
#include "engine/scene/Model.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "engine/scene/StateNodes.h"
#include "render/GradientNoise.h"
#include "render/PostFixture.h"
#include "support/PartDataFiles.h"

namespace selvara::test {
namespace {

namespace fs = std::filesystem;

// The one envelope of the minimal data file is the composite's gamma.
constexpr PartDataLayout MinimalLayout{1, -1, 0, 0};

std::string constantEnvelope(float value) {
    return "{ Envelope\n  1\n  Key " + std::to_string(value) + " 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
}

std::string motion(int32_t channelCount, const std::vector<float>& values) {
    std::string text = "NumChannels " + std::to_string(channelCount) + "\n";
    for (int32_t c = 0; c < channelCount; ++c)
        text += "Channel " + std::to_string(c) + "\n" + constantEnvelope(size_t(c) < values.size() ? values[size_t(c)] : 1.0f);
    return text;
}

// The camera stands 4 above and 6 behind the origin, pitched down to look at it; a white point light
// hangs 3 above the origin.
std::string sceneText() {
    std::string text = "LWSC\n3\n\nFirstFrame 1\nLastFrame 60\n\n";
    text += "AddLight 20000000\nLightName Lamp\nLightMotion\n" + motion(9, {0, 3, 0, 0, 0, 0});
    text += "LightColor 1 1 1\nLightIntensity 1\nLightType 1\nLightRange 10\n\n";
    text += "AddCamera 30000000\nCameraName Camera\nCameraMotion\n" + motion(6, {0, 4, -6, 0, 0.5880026f, 0});
    return text;
}

// A 12 x 12 floor around the origin, facing up.
Ref<Node> floorModel() {
    const float vertices[4][8] = {{-6, 0, 6, 0, 1, 0, 0, 0}, {6, 0, 6, 0, 1, 0, 1, 0},
                                  {6, 0, -6, 0, 1, 0, 1, 1}, {-6, 0, -6, 0, 1, 0, 0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    Ref<VertexBuffer> vertexBuffer =
        staticVertices(vertices, sizeof vertices, sizeof vertices[0],
                       {{AttributeSemantic::Position, 0, 3}, {AttributeSemantic::Normal, 12, 3}, {AttributeSemantic::TexCoord, 24, 2}});
    Ref<IndexBuffer> indexBuffer = staticIndices(indices, 6);

    Ref<Program> program = ProgramRegistry::get("deferred/geometry");
    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.create();
    builder.add(flatTexture(200, 200, 200), "diffuse");
    builder.add(flatTexture(0, 0, 0), "specular");
    Ref<Node> programNode(new ProgramNode(program));
    Ref<Node> samplers(new SamplerSetNode(builder.result()));
    Ref<Node> model(new VAOModel(createVertexArray(program, vertexBuffer, indexBuffer)));
    interpose(programNode, samplers);
    interpose(samplers, model);
    interpose(model, Ref<Node>(new SubModel(MeshRange{0, 0, 6, 0, 3, GL_TRIANGLES})));
    return programNode;
}

// All a part needs beyond its own content: open, root, cameras, lights, close; the camera choice and
// the composite come from the skeleton.
class MinimalPart : public PartScene {
public:
    MinimalPart() : PartScene(PartId::Intro, MinimalLayout) {}

    Ref<Scene> createScene() override {
        if (!openPart()) return nullptr;
        Ref<Node> root = createRoot();
        if (!createCameras(root) || !createLights(root)) return nullptr;
        addChild(root, floorModel());
        return closePart(root);
    }

    void render(Device& device, float beat, float frameTime) override {
        camera = currentCamera;
        DeferredScene::render(device, beat, frameTime);
        renderComposite(device, beat);
    }
};

class PartSceneTest : public PostFixture {
protected:
    static void SetUpTestSuite() {
        PostFixture::SetUpTestSuite();
        std::vector<std::string> programs(std::begin(DeferredScene::lightProgramNames),
                                          std::end(DeferredScene::lightProgramNames));
        programs.push_back("deferred/geometry");
        for (const std::string& name : programs) {
            Ref<Program> program = buildProgram(ShaderFolder, name, true);
            ASSERT_TRUE(program) << name;
            ProgramRegistry::add(name, program);
        }
        TextureRegistry::add("color_map5.png", TextureRegistry::get("identity_lut"));
        initNoiseTables();
    }

    void SetUp() override {
        PostFixture::SetUp();
        folder = fs::temp_directory_path() / ("selvara-part-scene-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        writeGoodFiles();
    }

    void writeGoodFiles() {
        // Gamma 1 at beat 0 rising to 2 at beat 10.
        EnvelopeKey low, high;
        low.value = 1.0f;
        high.value = 2.0f;
        high.time = 10.0f;
        low.shape = high.shape = EnvelopeShape::Linear;
        write("minimal.lws", sceneText());
        write("Minimal.dat", settingsBlock() + envelopeRecord({low, high}));
    }

    void TearDown() override {
        if (part && part->scene) part->unload();
        part.reset();
        fs::remove_all(folder);
        PostFixture::TearDown();
    }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    bool loadPart() {
        LoadReport::clear();
        part = new MinimalPart;
        part->sceneFile = (folder / "minimal.lws").string();
        part->dataFile = (folder / "Minimal.dat").string();
        return part->load();
    }

    fs::path folder;
    Ref<MinimalPart> part;
};

TEST_F(PartSceneTest, MinimalPartLoadsItsFilesAndRendersALitFrameThroughTheComposite) {
    ASSERT_TRUE(loadPart()) << (LoadReport::problems().empty() ? "" : LoadReport::problems().front());
    ASSERT_EQ(part->cameras.size(), 1u);
    EXPECT_EQ(part->currentCamera, part->cameras.front());
    EXPECT_EQ(part->cameras.front()->fov, StandardLens.fieldOfView);
    EXPECT_EQ(part->lights.size(), 1u);
    EXPECT_EQ(part->composite->passes[BlitEngine::Blur], PartBlurPasses);
    EXPECT_EQ(part->composite->cameraRange[0], StandardLens.nearPlane);
    EXPECT_EQ(part->composite->cameraRange[1], StandardLens.farPlane);

    // Errors other suites of this process left behind are not this frame's.
    while (glGetError() != GL_NO_ERROR) {
    }
    startFrame();
    clearBackBuffer();
    part->update(5.0f, 0.0f);
    part->render(*device, 5.0f, 0.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FLOAT_EQ(part->composite->gammaParams[0], 1.5f);
    EXPECT_EQ(part->composite->time, 5.0f);
    const Image frame = readBackBuffer();
    savePng("part_scene_minimal", frame, W, H);
    // The lamp lights the floor under the middle of the picture; the top rows look over the floor's edge.
    EXPECT_GT(luminance(at(frame, W, W / 2, H / 2)), 0.2f);
    EXPECT_LT(luminance(at(frame, W, W / 2, H - 2)), 0.05f);
}

TEST_F(PartSceneTest, MissingOrShortFilesFailTheLoadNamingTheFile) {
    const struct {
        const char* what;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"no scene file", "minimal.lws", ""},
        {"a scene file without a camera", "minimal.lws", "LWSC\n3\n\nAddLight 20000000\nLightType 1\n"},
        {"no envelope after the settings", "Minimal.dat", settingsBlock()},
        {"a settings block cut short", "Minimal.dat", settingsBlock().substr(0, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeGoodFiles();
        if (c.bytes.empty()) fs::remove(folder / c.file);
        else write(c.file, c.bytes);
        EXPECT_FALSE(loadPart());
        ASSERT_FALSE(LoadReport::problems().empty());
        EXPECT_NE(LoadReport::problems().front().find(c.file), std::string::npos) << LoadReport::problems().front();
        part.reset();
    }
}

}  // namespace
}  // namespace selvara::test
