// The sky dome and the pincushion capture around the real deferred renderer: the shared targets at a
// small size, the light, geometry and dome programs from data/shaders, the baked dome mesh and cloud
// texture. Pictures go to pictures/effects/.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "demo/SharedResources.h"
#include "effects/EffectsPicture.h"
#include "effects/GeneratedVertex.h"
#include "effects/Pincushion.h"
#include "effects/Pipe.h"
#include "effects/SkyDome.h"
#include "engine/animation/Envelope.h"
#include "engine/resources/JPEGLoader.h"
#include "engine/resources/PNGLoader.h"
#include "engine/resources/RAWMeshLoader.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "engine/scene/StateNodes.h"
#include "render/DeferredScene.h"
#include "support/GlTestContext.h"

namespace selvara {
namespace {

using namespace greyfern;

constexpr int32_t Width = 400;
constexpr int32_t Height = 300;

// A flat quad and a box as generated meshes, for a scene with sky left over above them.
Ref<Mesh> makeMesh(const std::vector<GeneratedVertex>& vertices, const std::vector<uint16_t>& indices) {
    // Two bytes per index cap a mesh at 65536 vertices, because an index is a position in the
    // vertex array. The range takes its last vertex inclusively, which is why it is the vertex
    // count minus one, so neither list may be empty.
    Ref<VertexBuffer> vertexBuffer = createGeneratedVertexBuffer(uint32_t(vertices.size()), BufferUsage::StaticDraw);
    vertexBuffer->bind();
    vertexBuffer->setData(vertices.size() * sizeof(GeneratedVertex), vertices.data(), BufferUsage::StaticDraw);
    vertexBuffer->unbind();
    Ref<IndexBuffer> indexBuffer = createIndexBuffer(uint32_t(indices.size()), 2, BufferUsage::StaticDraw);
    indexBuffer->bind();
    indexBuffer->setData(indices.size() * 2, indices.data(), BufferUsage::StaticDraw);
    indexBuffer->unbind();
    Ref<Mesh> mesh(new Mesh);
    mesh->setVertexBuffer(vertexBuffer);
    mesh->setIndexBuffer(indexBuffer);
    mesh->setRanges({MeshRange{0, 0, int32_t(indices.size()), 0, int32_t(vertices.size()) - 1, GL_TRIANGLES}});
    return mesh;
}

// Appends one quad as four vertices and six indices. The normal is edgeU x edgeV and the triangles
// run counter-clockwise seen from the side it points to, so the order of the two edges picks the
// visible side. For the floor, (24, 0, 0) x (0, 0, -24) = (0, 576, 0), which is up. Parallel edges
// would leave no direction to normalize.
void addQuad(std::vector<GeneratedVertex>& vertices, std::vector<uint16_t>& indices, Vector3 corner, Vector3 edgeU,
             Vector3 edgeV) {
    Vector3 normal = edgeU.cross(edgeV).normalized();
    // Taken before the vertices are pushed, so the indices count from this quad's first vertex.
    // The second quad of a mesh gets base 4 and the indices 4, 5, 6, 4, 6, 7.
    auto base = uint16_t(vertices.size());
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
        vertices.push_back({corner + edgeU * c[0] + edgeV * c[1], normal, c[0] * 4, c[1] * 4});
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(base + i));
}

// One mesh holds both shapes: a 24 x 24 floor at y = 0 and a 3-unit cube standing on it, six quads
// in all and so 24 vertices. The cube has no bottom face, since that would lie in the floor.
Ref<Mesh> floorAndBox() {
    std::vector<GeneratedVertex> vertices;
    std::vector<uint16_t> indices;
    addQuad(vertices, indices, {-12, 0, 12}, {24, 0, 0}, {0, 0, -24});
    Vector3 low(-1.5f, 0, -1.5f), high(1.5f, 3, 1.5f);
    Vector3 x(3, 0, 0), y(0, 3, 0), z(0, 0, 3);
    // Each side starts at the lower corner that is on the left when seen from outside, so its edge
    // along the ground crossed with y points outwards. The four sides face +z, -z, +x and -x in
    // this order.
    addQuad(vertices, indices, {low.x, low.y, high.z}, x, y);
    addQuad(vertices, indices, {high.x, low.y, low.z}, -x, y);
    addQuad(vertices, indices, {high.x, low.y, high.z}, -z, y);
    addQuad(vertices, indices, {low.x, low.y, low.z}, z, y);
    addQuad(vertices, indices, {low.x, high.y, high.z}, x, -z);
    return makeMesh(vertices, indices);
}

struct ArchPath : PipeFunctor {
    Vector3 evaluate(float t, float& radius) override {
        radius = 0.5f;
        return {-6 + 12 * t, 6 * std::sin(3.14159265f * t), -4};
    }
};

template <class N>
Ref<N> placed(N* node, Vector3 position, Vector3 rotation = {}) {
    // Both flags are set even when the rotation is left at its zero default. In this scene the
    // first rotation component turns about the vertical axis and the second tilts the view.
    node->transform.mode = TransformMode::Position | TransformMode::Rotation;
    node->transform.position = position;
    node->transform.rotation = rotation;
    return Ref<N>(node);
}

// A part with a floor, a box and an arch under the open sky.
class OpenSkyPart : public DeferredScene {
public:
    // Builds root, program node, sampler set node, then one model per mesh with its drawable below
    // it. The capture test walks the first children from the root to reach the model of the floor
    // and box, so that mesh must stay first and no node may be added in between.
    Ref<Scene> createScene() override {
        Ref<Program> program = ProgramRegistry::get("deferred/geometry");
        SamplerSetBuilder builder;
        builder.setProgram(program);
        builder.create();
        builder.add(TextureRegistry::get("mud.jpg"), "diffuse");
        builder.add(TextureRegistry::get("white.png"), "specular");

        Ref<Pipe> pipe(new Pipe);
        pipe->segmentsPerUnit = 32;
        pipe->sides = 12;
        ArchPath arch;
        Ref<Mesh> meshes[2] = {floorAndBox(), pipe->build(arch, 0, 1)};

        Ref<Group> root(new Group);
        // With all bits set, the node shares a bit with whatever non-zero mask it is compared
        // against. The nodes down to the drawables get the same value.
        root->mask = ~0u;
        Ref<ProgramNode> programNode(new ProgramNode(program));
        programNode->mask = ~0u;
        Ref<SamplerSetNode> samplers(new SamplerSetNode(builder.result()));
        samplers->mask = ~0u;
        addChild(root, programNode);
        interpose(programNode, samplers);
        for (const Ref<Mesh>& mesh : meshes) {
            // The box turns and stands aside, so the capture shows world matrices at work.
            Ref<Model> model = mesh == meshes[0] ? placed(new Model(mesh), {0.5f, 0, 0}, {0.4f, 0, 0})
                                                 : Ref<Model>(new Model(mesh));
            model->mask = ~0u;
            // Both meshes are drawn through their first range; makeMesh creates exactly one,
            // covering all its indices.
            Ref<SubModel> drawable(new SubModel(mesh->ranges[0]));
            drawable->mask = ~0u;
            addChild(samplers, model);
            addChild(model, drawable);
        }
        // Low and looking slightly up: the upper half of the picture is sky.
        activeCamera = placed(new Camera(60, 0.5f, 200), {0, 2.5f, 14}, {0, -0.12f, 0});
        cameras.push_back(activeCamera);
        // The camera and the lights stand beside the root instead of under it, which keeps them
        // out of the branch that carries the geometry program and its textures.
        insertSibling(root, activeCamera, true);
        insertSibling(root, placed(new PointLight({1, 0.9f, 0.8f}, 1.5f, 30), {3, 6, 6}), true);
        insertSibling(root, Ref<Node>(new AmbientLight({0.4f, 0.45f, 0.5f}, 0.6f)), true);

        Ref<Scene> result(new Scene);
        result->root = root;
        return result;
    }

    // Adds the dome after the light passes. While dome is null nothing is added, and this is how
    // the dome test gets its reference picture from the same part.
    void renderAfterLights(Device& device, const Matrix4& view, float beat) override {
        if (dome) dome->render(device, view, invViewport);
    }

    Ref<Camera> activeCamera;
    // Null until a test sets it; createScene leaves it alone.
    Ref<SkyDome> dome;
};

class SkyDomeAndPincushionTest : public ::testing::Test {
protected:
    // Runs once for the suite, and the context has to be current before the first target, program
    // or texture is created. Failures are gathered in ready instead of stopping here, so the tests
    // are skipped when a resource is absent.
    static void SetUpTestSuite() {
        test::GlTestContext::instance().makeCurrent();
        // Both pairs of sizes are equal, so readColour and readFloats can use Width x Height for
        // the light and geometry targets alike.
        RenderTargetSizes sizes{Width, Height, Width, Height};
        ready = createRenderTextures(sizes) && createFramebuffers(sizes);
        for (const char* name : DeferredScene::lightProgramNames) addProgram(name, true);
        for (const char* name : {"deferred/geometry", "terrain/dome", "pincushion/pincushion_coord"})
            addProgram(name, false);
        JPEGLoader jpeg;
        PNGLoader png;
        addTexture("clouds.jpg", jpeg.load("data/textures/clouds.jpg"));
        addTexture("mud.jpg", jpeg.load("data/textures/mud.jpg"));
        addTexture("white.png", png.load("data/textures/white.png"));
        addTexture("pointlight.png", png.load("data/textures/pointlight.png"));
        RAWMeshLoader meshes;
        Ref<Mesh> dome = meshes.load("data/models/dome-1.rmsh");
        ready = ready && dome;
        if (dome) MeshRegistry::add("dome-1.rmsh", dome);
        // Created even when ready is false: googletest still calls TearDown after a test skipped
        // in SetUp, and TearDown uses the device.
        device = new Device;
    }

    static void TearDownTestSuite() {
        device.reset();
        // The registries are reached through static calls and outlive the fixture, so entries left
        // here would be seen by later suites of the same process.
        MeshRegistry::clear();
        TextureRegistry::clear();
        FramebufferRegistry::clear();
        ProgramRegistry::clear();
    }

    static void addProgram(const char* name, bool withGeometry) {
        Ref<Program> program = buildProgram("data/shaders/", name, withGeometry);
        // Once false, ready stays false, whatever loads afterwards. A null program is not
        // registered.
        ready = ready && program;
        if (program) ProgramRegistry::add(name, program);
    }

    static void addTexture(const char* name, const Ref<Texture>& texture) {
        ready = ready && texture;
        if (texture) TextureRegistry::add(name, texture);
    }

    void SetUp() override {
        if (!ready) GTEST_SKIP() << "the shared targets, programs, textures or the dome mesh did not build";
    }
    void TearDown() override {
        device->resetState();
        device->bindDefaultFramebuffer(64, 64);
    }

    // Returns a part that is ready to render. The camera is taken over after load, because
    // createScene is what fills activeCamera. The load is checked with EXPECT_TRUE since the
    // ASSERT macros need a function that returns void.
    Ref<OpenSkyPart> loadPart() {
        Ref<OpenSkyPart> part(new OpenSkyPart);
        EXPECT_TRUE(part->load());
        part->update(0.0f, 0.0f);
        part->camera = part->activeCamera;
        return part;
    }

    static std::vector<uint8_t> readColour(const char* framebuffer) {
        std::vector<uint8_t> pixels(size_t(Width) * Height * 4);
        // Binds just the read target and puts it back to 0, so the framebuffer bound for drawing
        // is not disturbed. Rows of four-byte pixels meet the default pack alignment, so the
        // vector needs no padding.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, FramebufferRegistry::get(framebuffer)->name);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return pixels;
    }

    // Returns four floats per texel, so the alpha of texel i is at i * 4 + 3. The given size must
    // match the target, since it sets both the area read and the size of the vector.
    static std::vector<float> readFloats(const char* framebuffer, GLenum attachment, int32_t w, int32_t h) {
        std::vector<float> values(size_t(w) * h * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, FramebufferRegistry::get(framebuffer)->name);
        glReadBuffer(attachment);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, values.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return values;
    }

    static inline bool ready = false;
    static inline Ref<Device> device;
};

// Renders the same frame without and with the dome and compares the two pixel by pixel. The
// geometry buffer tells sky from geometry, so the dome has to change nearly all of the one and
// nothing of the other.
TEST_F(SkyDomeAndPincushionTest, DomeFillsTheSkyAndLeavesGeometryAlone) {
    Ref<OpenSkyPart> part = loadPart();
    part->clearColour[0] = 0.2f;  // the dome adds onto what the light passes left
    device->resetState();
    part->render(*device, 0.0f, 0.0f);
    std::vector<uint8_t> withoutDome = readColour("light_accumulation");

    Ref<SkyDome> dome(new SkyDome);
    ASSERT_TRUE(dome->init());
    // Called without arguments, init must find the program and the mesh in the registries under
    // these names, which SetUpTestSuite filled.
    EXPECT_EQ(dome->program, ProgramRegistry::get("terrain/dome"));
    EXPECT_EQ(dome->mesh, MeshRegistry::get("dome-1.rmsh"));
    ASSERT_TRUE(dome->samplers);
    EXPECT_EQ(dome->samplers->size(), 2);
    part->dome = dome;
    device->resetState();
    part->render(*device, 0.0f, 0.0f);
    std::vector<uint8_t> withDome = readColour("light_accumulation");
    std::vector<float> normalDepth = readFloats("gbuffer", GL_COLOR_ATTACHMENT1, Width, Height);
    ASSERT_TRUE(test::writePng("pictures/effects/sky_dome.png", Width, Height, withDome));

    int sky = 0, skyChanged = 0, geometry = 0, geometryChanged = 0;
    for (size_t i = 0; i < size_t(Width) * Height; ++i) {
        // The alpha of this attachment serves as depth here, and 1 or more means that no geometry
        // was drawn at the pixel.
        bool isSky = normalDepth[i * 4 + 3] >= 1.0f;
        // The end pointer is exclusive, so red, green and blue are compared and alpha is left out.
        bool changed = !std::equal(&withDome[i * 4], &withDome[i * 4 + 3], &withoutDome[i * 4]);
        if (isSky) {
            ++sky;
            skyChanged += changed;
            // Additive: never below the clear colour.
            ASSERT_GE(withDome[i * 4], withoutDome[i * 4]);
        } else {
            ++geometry;
            geometryChanged += changed;
        }
    }
    // A fifth of the 120000 pixels is 24000. Both kinds must be well represented, or the two
    // checks on changes below could pass on next to nothing.
    EXPECT_GT(sky, Width * Height / 5);
    EXPECT_GT(geometry, Width * Height / 5);
    EXPECT_EQ(geometryChanged, 0);
    // A tenth of the sky may stay equal, because an addition too small to move an 8-bit value does
    // not show.
    EXPECT_GT(skyChanged, sky * 9 / 10);
    part->unload();
}

// The first call withholds the program and the second the mesh. Both use the same object, so a
// failed init must leave it fit for another call.
TEST_F(SkyDomeAndPincushionTest, DomeInitFailsCleanlyWithoutItsResources) {
    Ref<SkyDome> dome(new SkyDome);
    EXPECT_FALSE(dome->init(nullptr, MeshRegistry::get("dome-1.rmsh"), nullptr, nullptr));
    EXPECT_FALSE(dome->init(ProgramRegistry::get("terrain/dome"), nullptr, nullptr, nullptr));
}

// Writes world positions moved by TextureMatrix, rebuilt from the model-view-projection matrix every
// scene program declares, with 1 in alpha. Alpha also carries the red of whatever texture sits on the
// sampler's unit: nothing may be bound there during the capture, which reads as red 0.
const char* const captureVertex = R"(#version 330 core
uniform mat4 ModelViewProjectionMatrix;
uniform mat4 ProjectionMatrixInverse;
uniform mat4 ViewMatrixInverse;
uniform mat4 TextureMatrix;
in vec3 POSITION;
out vec3 gridPosition;
void main() {
    vec4 clip = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
    gridPosition = (TextureMatrix * ViewMatrixInverse * ProjectionMatrixInverse * clip).xyz;
    gl_Position = clip;
})";
// A covered texel must come out with alpha exactly 1. If a texture with a red of 0.5 were bound,
// alpha would be 1.5 and the check in the capture test would fail.
const char* const captureFragment = R"(#version 330 core
in vec3 gridPosition;
uniform sampler2D diffuse;
out vec4 fragColour;
void main() {
    fragColour = vec4(gridPosition, 1.0 + texture(diffuse, vec2(0.5)).r);
})";

// Follows a capture from init through the device state it leaves behind to the stored coordinates,
// each of which is traced back to the floor, the box or the arch.
TEST_F(SkyDomeAndPincushionTest, CaptureDrawsTheSceneWithTheOverrideProgramIntoCoordinates) {
    Ref<OpenSkyPart> part = loadPart();
    Ref<Program> capture = test::makeProgram(captureVertex, captureFragment);
    ASSERT_TRUE(capture);
    Ref<Pincushion> pincushion(new Pincushion);
    ASSERT_TRUE(pincushion->init(capture));
    EXPECT_EQ(pincushion->backbufferWidth, Width);
    EXPECT_EQ(pincushion->backbufferHeight, Height);
    // The other side follows from the shape of the back buffer: 128 * 300 / 400 = 96.
    EXPECT_EQ(pincushion->width, 128);  // 128 along the longer side
    EXPECT_EQ(pincushion->height, 96);
    EXPECT_EQ(pincushion->widthF, 128.0f);
    EXPECT_EQ(pincushion->invHeight, 1.0f / 96);
    EXPECT_EQ(pincushion->textureMatrix, Matrix4::identity());
    EXPECT_EQ(pincushion->target, FramebufferRegistry::get("pincushion"));

    // A texture bound before the capture must stay the one the override program sees: the scene's
    // own sampler sets are not bound.
    device->resetState();
    const float shift[3] = {1, 2, 3};  // small: the target holds half floats
    pincushion->textureMatrix = Matrix4::translation({shift[0], shift[1], shift[2]});
    Camera& camera = *part->activeCamera;
    pincushion->render(camera, *device, *part->scene);
    // The capture leaves its own target and program bound and blending off. Whoever draws next has
    // to bind a framebuffer again, as the end of this test does.
    EXPECT_EQ(device->framebuffer(), pincushion->target);
    EXPECT_EQ(device->program(), capture);
    EXPECT_TRUE(device->programBindingEnabled());
    EXPECT_TRUE(device->textureBindingEnabled());
    EXPECT_FALSE(device->samplerSet());
    EXPECT_FALSE(device->blendState().enabled);

    // The projection of the capture has the target's aspect.
    float tanHalf = std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(pincushion->projCoeffs[0], tanHalf * 128.0f / 96.0f, 1e-5f);
    EXPECT_NEAR(pincushion->projCoeffs[1], tanHalf, 1e-5f);
    EXPECT_NEAR(pincushion->projCoeffs[2], -1.0f, 1e-6f);

    std::vector<float> coordinates = readFloats("pincushion", GL_COLOR_ATTACHMENT0, 128, 96);
    // Every covered texel holds a point of the scene (moved by the texture matrix): on the floor
    // (y = 0), on the turned box or on the arch. Uncovered texels stay (0, 0, 0, 0).
    int covered = 0, floor = 0;
    // First children from the root: program node, sampler set node, model of the floor and box.
    // Its inverse takes a world point back to where the box is aligned with the axes.
    Matrix4 boxInverse = part->scene->root->firstChild->firstChild->firstChild->transform.worldMatrix.inverse();
    for (size_t i = 0; i < size_t(128) * 96; ++i) {
        const float* c = &coordinates[i * 4];
        if (c[3] == 0.0f) {
            EXPECT_EQ(c[0], 0.0f);
            continue;
        }
        EXPECT_EQ(c[3], 1.0f);
        ++covered;
        Vector3 world(c[0] - shift[0], c[1] - shift[1], c[2] - shift[2]);
        // The stored value is y + 2, so the floor reads as 2. The lowest strip of the box and the
        // feet of the arch are counted here as well.
        if (std::fabs(world.y) < 0.05f) {
            ++floor;
            continue;
        }
        Vector3 local = boxInverse.transformPoint(world);
        // The box reaches 1.5 to each side and 3 up; the extra 0.05 absorbs the rounding of half
        // floats, whose steps are about 0.008 between 8 and 16.
        bool onBox = std::fabs(local.x) < 1.55f && std::fabs(local.z) < 1.55f && local.y < 3.05f;
        // The tube has a radius of 0.5 around the plane z = -4, which leaves 0.1 of tolerance.
        bool onArch = std::fabs(world.z + 4) < 0.6f;
        EXPECT_TRUE(onBox || onArch) << world.x << ", " << world.y << ", " << world.z;
    }
    // Of 12288 texels more than 3072 must be covered and more than 1536 must be floor, while some
    // must stay empty where the sky shows.
    EXPECT_GT(covered, 128 * 96 / 4);
    EXPECT_LT(covered, 128 * 96);
    EXPECT_GT(floor, 128 * 96 / 8);

    // The coordinate image the pin grids read, scaled into colours.
    std::vector<uint8_t> picture(size_t(128) * 96 * 4);
    for (size_t i = 0; i < size_t(128) * 96; ++i) {
        const float* c = &coordinates[i * 4];
        // Maps world -8 to 8 onto 0 to 255, so 0 becomes 127, and empty texels turn black. The
        // clamp comes before the cast because converting a float outside the range of uint8_t is
        // undefined.
        for (int k = 0; k < 3; ++k)
            picture[i * 4 + k] = c[3] > 0 ? uint8_t(std::clamp((c[k] - shift[k] + 8.0f) / 16.0f, 0.0f, 1.0f) * 255) : 0;
        picture[i * 4 + 3] = 255;
    }
    EXPECT_TRUE(test::writePng("pictures/effects/pincushion_capture.png", 128, 96, picture));
    device->bindDefaultFramebuffer(pincushion->backbufferWidth, pincushion->backbufferHeight);
    EXPECT_FALSE(device->framebuffer());
    part->unload();
}

// Uses the program from data/shaders and checks alpha alone: 1 has to mark the covered texels,
// with the same lower and upper bounds as in the test above.
TEST_F(SkyDomeAndPincushionTest, CaptureWithTheShowsCoordinateProgramMarksCoverage) {
    Ref<OpenSkyPart> part = loadPart();
    Ref<Pincushion> pincushion(new Pincushion);
    ASSERT_TRUE(pincushion->init(ProgramRegistry::get("pincushion/pincushion_coord")));
    device->resetState();
    pincushion->render(*part->activeCamera, *device, *part->scene);
    std::vector<float> coordinates = readFloats("pincushion", GL_COLOR_ATTACHMENT0, 128, 96);
    int covered = 0;
    for (size_t i = 0; i < size_t(128) * 96; ++i) covered += coordinates[i * 4 + 3] == 1.0f;
    EXPECT_GT(covered, 128 * 96 / 4);
    EXPECT_LT(covered, 128 * 96);
    part->unload();
}

TEST_F(SkyDomeAndPincushionTest, PincushionInitFailsWithoutTheSharedTargets) {
    Ref<Pincushion> pincushion(new Pincushion);
    // The program is valid in both calls. This one lacks the back buffer, whose size determines
    // the size of the capture, and the next lacks the target to draw into.
    EXPECT_FALSE(pincushion->init(ProgramRegistry::get("terrain/dome"), nullptr, FramebufferRegistry::get("pincushion")));
    EXPECT_FALSE(pincushion->init(ProgramRegistry::get("terrain/dome"), FramebufferRegistry::get("backbuffer"), nullptr));
}

}  // namespace
}  // namespace selvara
