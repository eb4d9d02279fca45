// The deferred renderer end to end in a real GL context: the shared targets at a small size, the
// light programs from data/shaders, a floor and two boxes drawn with the normal-mapped geometry
// program, and one scene per light type. Each light must light the floor where it reaches and leave
// every pixel beyond its reach untouched. The frames are written to test_output/ for a person to see.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "demo/SharedResources.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "support/GlCallRecorder.h"
#include "support/GlTestContext.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "engine/scene/StateNodes.h"
#include "render/DeferredScene.h"

using namespace greyfern;
using namespace selvara;

namespace {

// The targets, the readback and the projection of floor points all use this size; its 4:3 ratio
// also gives the aspect the projection test expects.
constexpr int32_t Width = 320;
constexpr int32_t Height = 240;

// Tightly packed, 48 bytes in all. createScene passes the offsets 0, 12, 24 and 40 as plain
// numbers, so a change of fields here has to be repeated there.
struct Vertex {
    float position[3];
    float normal[3];
    float tangent[4];
    float texCoord[2];
};

// A quad of the mesh: corner, two edge vectors, and the normal they span.
void addQuad(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices, Vector3 corner, Vector3 edgeU,
             Vector3 edgeV, float uvScale) {
    // The normal is edgeU x edgeV, so the order of the edges decides which side faces out. The
    // floor's (40, 0, 0) and (0, 0, -40) give +Y.
    Vector3 normal = edgeU.cross(edgeV).normalized();
    Vector3 tangent = edgeU.normalized();
    // Taken before the corners are added, so the indices below refer to this quad's own four
    // vertices. Indices are 16 bits wide, which limits the mesh to 65536 vertices; the scene uses
    // 44.
    auto base = uint16_t(vertices.size());
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        Vector3 p = corner + edgeU * c[0] + edgeV * c[1];
        vertices.push_back({{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}, {tangent.x, tangent.y, tangent.z, 1.0f},
                            {c[0] * uvScale, c[1] * uvScale}});
    }
    // Two triangles, 0-1-2 and 0-2-3, both counter-clockwise when seen from the side the normal
    // points to.
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(base + i));
}

// Adds five faces and no underside, since the boxes stand on the floor. Each pair of edges is
// picked so that its cross product points outwards, which holds only while low is below high on
// every axis.
void addBox(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices, Vector3 low, Vector3 high) {
    Vector3 size = high - low;
    Vector3 x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
    addQuad(vertices, indices, Vector3(low.x, low.y, high.z), x, y, 1.0f);        // +Z
    addQuad(vertices, indices, Vector3(high.x, low.y, low.z), -x, y, 1.0f);       // -Z
    addQuad(vertices, indices, Vector3(high.x, low.y, high.z), -z, y, 1.0f);      // +X
    addQuad(vertices, indices, Vector3(low.x, low.y, low.z), z, y, 1.0f);         // -X
    addQuad(vertices, indices, Vector3(low.x, high.y, high.z), x, -z, 1.0f);      // +Y
}

// Fills a square RGBA texture by calling texel once per pixel with the column, the row and a
// pointer to the four bytes to write.
Ref<Texture2D> makeTexture(int32_t size, const std::function<void(int32_t, int32_t, uint8_t*)>& texel) {
    std::vector<uint8_t> pixels(size_t(size * size * 4));
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) texel(x, y, &pixels[size_t((y * size + x) * 4)]);
    Ref<Texture2D> texture(new Texture2D);
    texture->create(size, size, TextureFormat::RGBA8);
    texture->bind();
    texture->upload(pixels.data());
    SamplerState state = texture->sampler;
    // Repeat is needed because the floor's texture coordinates run from 0 to 10.
    state.wrapS = state.wrapT = TextureWrap::Repeat;
    state.magFilter = TextureFilter::Linear;
    state.minFilter = TextureFilter::LinearMipmapLinear;
    texture->applySamplerState(state);
    texture->unbind();
    // Has to follow the upload, because the smaller levels are computed from the full-size image,
    // and the minifying filter set above reads those levels.
    texture->generateMipmaps();
    return texture;
}

// All six faces are plain white, so the cube light's map neither tints nor shadows anything and
// the lit area depends on distance alone. It also means the order of the faces does not matter.
Ref<TextureCube> makeWhiteCube() {
    Ref<TextureCube> cube(new TextureCube);
    cube->create(4, 4, TextureFormat::RGBA8);
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    cube->bind();
    for (int32_t face = 0; face < 6; ++face)
        glTexImage2D(TextureCube::storedFaceTarget(face), 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    cube->unbind();
    return cube;
}

// A cube map whose faces +X, -X, +Y, -Y, +Z, -Z are each of one colour of faceColours: every
// colour leaves at least one channel at zero, and no two have the same zero channels.
const uint8_t faceColours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};

// A pixel lit by one of those colours: dark in the colour's zero channels, lit in the others.
void expectLitBy(const uint8_t* pixel, const uint8_t* colour, const std::string& what) {
    for (int32_t c = 0; c < 3; ++c) {
        if (colour[c] == 0)
            EXPECT_EQ(pixel[c], 0) << what << " channel " << c;
        else
            EXPECT_GT(pixel[c], 0) << what << " channel " << c;
    }
}

Ref<TextureCube> makeColouredCube() {
    Ref<TextureCube> cube(new TextureCube);
    cube->create(8, 8, TextureFormat::RGBA8);
    cube->bind();
    for (int32_t face = 0; face < 6; ++face) {
        std::vector<uint8_t> texels;
        for (int32_t i = 0; i < 8 * 8; ++i) texels.insert(texels.end(), {faceColours[face][0], faceColours[face][1], faceColours[face][2], 255});
        glTexImage2D(TextureCube::storedFaceTarget(face), 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    cube->unbind();
    return cube;
}

// The face a light-space direction falls on (0..5 as in faceColours), or -1 within `margin` of an
// edge between two faces.
int32_t cubeFace(Vector3 d, float margin) {
    float a[3] = {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
    int32_t major = a[0] >= a[1] && a[0] >= a[2] ? 0 : (a[1] >= a[2] ? 1 : 2);
    for (int32_t axis = 0; axis < 3; ++axis)
        if (axis != major && a[axis] > a[major] * (1.0f - margin)) return -1;
    return major * 2 + (d[major] < 0.0f ? 1 : 0);
}

// Node placement: position and heading-pitch-bank rotation.
template <class N>
Ref<N> placed(N* node, Vector3 position, Vector3 rotation = {}) {
    // Takes a freshly allocated node and returns the reference that owns it. The mode names the
    // parts of the transform that are in use, and both are set even when the rotation is left at
    // zero.
    node->transform.mode = TransformMode::Position | TransformMode::Rotation;
    node->transform.position = position;
    node->transform.rotation = rotation;
    return Ref<N>(node);
}

constexpr float HalfPi = 1.5707964f;

// Low and high corner of each box. createScene builds the boxes from this table and hiddenByBox
// tests against it, so a box moved here stays consistent in both.
const Vector3 boxBounds[2][2] = {{Vector3(-7, 0, -6), Vector3(-5, 2, -4)}, {Vector3(5, 0, -6), Vector3(7, 3, -4)}};

// A part made of the test floor and boxes, the camera and whatever lights the test hands it.
class TestScene : public DeferredScene {
public:
    explicit TestScene(std::vector<Ref<Node>> sceneLights) : sceneLights(std::move(sceneLights)) {}

    // Builds the mesh, its textures and a chain of nodes in the order program, samplers, vertex
    // array, index range. The camera and the lights hang beside that chain as siblings of the
    // root.
    Ref<Scene> createScene() override {
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        // A 40 by 40 floor at height 0, centred on the origin. With a texture scale of 10, each
        // plate covers 4 by 4 units.
        addQuad(vertices, indices, Vector3(-20, 0, 20), Vector3(40, 0, 0), Vector3(0, 0, -40), 10.0f);
        for (const auto& box : boxBounds) addBox(vertices, indices, box[0], box[1]);

        Ref<VertexBuffer> vertexBuffer(new VertexBuffer);
        vertexBuffer->stride = sizeof(Vertex);
        vertexBuffer->addAttribute(AttributeSemantic::Position, 0, 3);
        vertexBuffer->addAttribute(AttributeSemantic::Normal, 12, 3);
        vertexBuffer->addAttribute(AttributeSemantic::Tangent, 24, 4);
        vertexBuffer->addAttribute(AttributeSemantic::TexCoord, 40, 2);
        vertexBuffer->create();
        vertexBuffer->bind();
        vertexBuffer->setData(vertices.size() * sizeof(Vertex), vertices.data(), BufferUsage::StaticDraw);
        vertexBuffer->unbind();
        Ref<IndexBuffer> indexBuffer(new IndexBuffer);
        // Must match the uint16_t indices; the factor 2 in the setData call below is the same
        // number.
        indexBuffer->indexSize = 2;
        indexBuffer->create();
        indexBuffer->bind();
        indexBuffer->setData(indices.size() * 2, indices.data(), BufferUsage::StaticDraw);
        indexBuffer->unbind();

        // Registered by SetUpTestSuite, which therefore has to have run before a part is loaded.
        Ref<Program> program = ProgramRegistry::get("deferred/geometry_dot3");
        SamplerSetBuilder builder;
        builder.setProgram(program);
        builder.create();
        // Mid-grey plates with a bright rim, a specular map that shines only on the plates' centres,
        // and a normal map of ridges running along u, so highlights follow the ridges.
        builder.add(makeTexture(64, [](int32_t x, int32_t y, uint8_t* t) {
            // Only two sides of the image carry the rim; as the texture repeats, the neighbouring
            // plate supplies the other two.
            bool rim = x < 3 || y < 3;
            t[0] = t[1] = t[2] = rim ? 220 : 160;
            t[3] = 255;
        }), "diffuse");
        builder.add(makeTexture(64, [](int32_t x, int32_t y, uint8_t* t) {
            t[0] = t[1] = t[2] = (x > 8 && x < 56) ? 255 : 0;
            t[3] = 255;
        }), "specular");
        builder.add(makeTexture(64, [](int32_t x, int32_t y, uint8_t* t) {
            // Four sine waves over 64 rows, so one ridge every 16 rows. The slope depends on y
            // alone, which is what makes the ridges run along u.
            float slope = 0.15f * std::sin(float(y) / 64.0f * 6.2831853f * 4.0f);
            float len = std::sqrt(slope * slope + 1.0f);
            t[0] = 128;
            // Maps a component from -1..1 to 0..255 after dividing by the length. A flat spot
            // (slope 0) gives 128. At the steepest, row 4, the slope is 0.15 and the texel becomes
            // (128, 146, 254).
            t[1] = uint8_t(std::lround((slope / len * 0.5f + 0.5f) * 255.0f));
            t[2] = uint8_t(std::lround((1.0f / len * 0.5f + 0.5f) * 255.0f));
            t[3] = 255;
        }), "bump");
        builder.add(makeTexture(4, [](int32_t, int32_t, uint8_t* t) { t[0] = t[1] = t[2] = t[3] = 255; }), "detail");

        Ref<Group> root(new Group);
        root->mask = ~0u;
        Ref<ProgramNode> programNode(new ProgramNode(program));
        Ref<SamplerSetNode> samplers(new SamplerSetNode(builder.result()));
        Ref<VAOModel> model(new VAOModel(createVertexArray(program, vertexBuffer, indexBuffer)));
        // The range covers the whole mesh: 11 quads give 66 indices, and 43 is the highest vertex
        // number they use.
        MeshRange range{0, 0, int32_t(indices.size()), 0, int32_t(vertices.size()) - 1, GL_TRIANGLES};
        Ref<SubModel> drawable(new SubModel(range));
        addChild(root, programNode);
        interpose(programNode, samplers);
        interpose(samplers, model);
        interpose(model, drawable);

        // Above the floor's near edge, looking down at the origin.
        activeCamera = placed(new Camera(45, 1, 256), Vector3(0, 9, 13), Vector3(0, std::atan2(9.0f, 13.0f), 0));
        // The pitch atan2(9, 13), about 0.61 radians, aims the camera from (0, 9, 13) exactly at
        // the origin. The member also keeps the camera at hand for the tests, which project floor
        // points with it.
        cameras.push_back(activeCamera);
        insertSibling(root, activeCamera, true);
        for (const Ref<Node>& light : sceneLights) insertSibling(root, light, true);

        Ref<Scene> result(new Scene);
        result->root = root;
        return result;
    }

    // Notes the range of light points and then passes the call on, so a test can check the draws
    // while the frame is still rendered for real.
    void drawPoints(int32_t first, int32_t count) override {
        draws.push_back({first, count});
        DeferredScene::drawPoints(first, count);
    }

    // Null until createScene has run; project and hiddenByBox read it.
    Ref<Camera> activeCamera;
    std::vector<Ref<Node>> sceneLights;
    // Grows with every frame, so a test that compares it has to clear it before rendering.
    std::vector<std::pair<int32_t, int32_t>> draws;
};

// The shared targets at the test size and the light and geometry programs, once per executable.
class DeferredSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The context has to be current before anything below, as all of it creates GL objects.
        selvara::test::GlTestContext::instance().makeCurrent();
        RenderTargetSizes sizes{Width, Height, Width, Height};
        ready = createRenderTextures(sizes) && createFramebuffers(sizes);
        for (const char* name : DeferredScene::lightProgramNames) {
            Ref<Program> program = buildProgram("data/shaders/", name, true);
            // The program is built before ready is looked at, so one failure does not keep the
            // remaining programs from being built and reporting their own errors.
            ready = ready && program;
            if (program) ProgramRegistry::add(name, program);
        }
        Ref<Program> geometry = buildProgram("data/shaders/", "deferred/geometry_dot3", false);
        ready = ready && geometry;
        if (geometry) ProgramRegistry::add("deferred/geometry_dot3", geometry);
        whiteCube = makeWhiteCube();
        // A round spot that fades linearly to zero 16 texels from the centre: texel (15, 15) gets
        // 243 and the corners 0. The projective lights in these tests cast this image, and their
        // expected reach allows for the fade.
        TextureRegistry::add("pointlight.png", makeTexture(32, [](int32_t x, int32_t y, uint8_t* t) {
            float dx = (float(x) - 15.5f) / 16.0f, dy = (float(y) - 15.5f) / 16.0f;
            float v = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            t[0] = t[1] = t[2] = t[3] = uint8_t(v * 255.0f);
        }));
        device = new Device;
    }

    // The fixture's statics and the registries would otherwise hold their GL objects until the
    // program exits.
    static void TearDownTestSuite() {
        device.reset();
        whiteCube.reset();
        MeshRegistry::clear();
        TextureRegistry::clear();
        FramebufferRegistry::clear();
        ProgramRegistry::clear();
    }

    void SetUp() override {
        // Skipping in SetUp keeps the test body from running. The camera index test is a plain
        // TEST without this fixture, so it runs without a GL context too.
        if (!ready) GTEST_SKIP() << "no GL 3.3 context or the shared targets and programs did not build";
    }

    // Loads the part with the given lights and renders one frame; the lit image stays readable.
    Ref<TestScene> renderWith(std::vector<Ref<Node>> lights) {
        // The part is handed back still loaded, and the caller has to unload it. On failure the
        // result is null, so callers assert on it before use.
        Ref<TestScene> part(new TestScene(std::move(lights)));
        if (!part->load()) {
            // ASSERT macros need a function returning void, so the failure is recorded by hand and
            // null is returned.
            ADD_FAILURE() << "the test part did not load";
            return nullptr;
        }
        part->update(0.0f, 0.0f);
        // Set after update and before render, so the frame is drawn from the same camera that
        // project and hiddenByBox calculate with.
        part->camera = part->activeCamera;
        // readBack binds a framebuffer with direct GL calls that bypass the device, so every frame
        // begins by resetting the device's state.
        device->resetState();
        part->render(*device, 0.0f, 0.0f);
        readBack();
        return part;
    }

    void readBack() {
        // Cleared first, so that a read that fails leaves black pixels rather than those of the
        // previous frame.
        pixels.assign(size_t(Width * Height * 4), 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, FramebufferRegistry::get("light_accumulation")->name);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Rows arrive bottom first, so y = 0 in pixels is the lowest row. project counts the same
        // way, and savePng turns the image over.
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }

    void savePng(const std::string& name) const {
        std::filesystem::create_directories("test_output");
        std::vector<uint8_t> flipped(pixels.size());
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width * 4; ++x) {
                uint8_t v = pixels[size_t((Height - 1 - y) * Width * 4 + x)];
                // PNG rows run from the top down, so output row 0 takes GL row 239. Alpha is set
                // to 255 because the light target's own alpha would make the picture partly
                // transparent in a viewer.
                flipped[size_t(y * Width * 4 + x)] = (x % 4 == 3) ? 255 : v;
            }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = Width;
        image.height = Height;
        image.format = PNG_FORMAT_RGBA;
        // The row stride of 0 tells libpng that the rows are packed without gaps.
        png_image_write_to_file(&image, ("test_output/" + name + ".png").c_str(), 0, flipped.data(), 0, nullptr);
    }

    // The pixel a world point lands on, or false when it is off screen.
    static bool project(const TestScene& part, Vector3 world, int32_t& x, int32_t& y) {
        Matrix4 clip = part.activeCamera->projectionMatrix * part.activeCamera->viewMatrix;
        Vector3 p = clip.transformPoint(world);
        // The matrix's bottom row gives w, which the divisions below need because p is used here
        // as clip coordinates that have not been divided yet.
        float w = clip(3, 0) * world.x + clip(3, 1) * world.y + clip(3, 2) * world.z + clip(3, 3);
        // With w at or below zero the point lies behind the camera, and dividing would mirror it
        // back into view.
        if (w <= 0.0f) return false;
        // Takes -1..1 to pixels: 0 lands on column 160, and exactly 1 gives 320, which the range
        // check rejects. The outputs are written even when the result is false.
        x = int32_t(std::floor((p.x / w * 0.5f + 0.5f) * Width));
        y = int32_t(std::floor((p.y / w * 0.5f + 0.5f) * Height));
        return x >= 0 && x < Width && y >= 0 && y < Height;
    }

    // Whether one of the boxes (slightly enlarged, to keep clear of their edges) stands between the
    // camera and the floor point.
    static bool hiddenByBox(const TestScene& part, Vector3 world) {
        // Cuts the segment from the eye (0) to the floor point (1) against the box's three pairs
        // of planes. For the floor point (-6, 0, -8) and the first box, x leaves 0.8 to 1, y 0.76
        // to 1 and z 0.8 to 0.91; the overlap 0.8 to 0.91 means hidden.
        Vector3 eye = part.activeCamera->transform.position;
        Vector3 ray = world - eye;
        for (const Vector3* box : {boxBounds[0], boxBounds[1]}) {
            float enter = 0.0f, leave = 1.0f;
            for (int axis = 0; axis < 3; ++axis) {
                float low = box[0][axis] - 0.2f, high = box[1][axis] + 0.2f;
                // Avoids dividing by almost zero when the ray runs parallel to these planes. An
                // eye outside them can never enter the box, and enter = 2 says so because leave is
                // at most 1.
                if (std::fabs(ray[axis]) < 1e-6f) {
                    if (eye[axis] < low || eye[axis] > high) enter = 2.0f;
                    continue;
                }
                float t0 = (low - eye[axis]) / ray[axis], t1 = (high - eye[axis]) / ray[axis];
                // The sign of the ray decides which plane is met first, hence the min and max. The
                // segment is inside the box only after the latest entry and before the earliest
                // exit.
                enter = std::max(enter, std::min(t0, t1));
                leave = std::min(leave, std::max(t0, t1));
            }
            // Floor points under a box also end up here, since the segment then ends inside the
            // enlarged box.
            if (enter <= leave) return true;
        }
        return false;
    }

    // The strongest of the three colour channels, so a purely red light counts as light. The
    // coordinates are not checked; they must lie inside the image, as project ensures when it
    // returns true.
    int32_t brightness(int32_t x, int32_t y) const {
        const uint8_t* p = &pixels[size_t((y * Width + x) * 4)];
        return std::max({p[0], p[1], p[2]});
    }

    // Walks a grid of floor points in view. Points the light surely reaches must be lit; points it
    // cannot reach must stay black; the band in between is left alone.
    void checkFloor(const TestScene& part, const std::function<int(Vector3)>& reach, int32_t& litCount,
                    int32_t& darkCount) {
        litCount = darkCount = 0;
        // The step 0.25 is exact in binary, so the loops hit both end values and visit 89 by 97
        // points.
        for (float z = -12.0f; z <= 10.0f; z += 0.25f)
            for (float x = -12.0f; x <= 12.0f; x += 0.25f) {
                Vector3 world(x, 0.0f, z);
                int32_t px, py;
                if (!project(part, world, px, py)) continue;
                if (hiddenByBox(part, world)) continue;
                int expected = reach(world);
                if (expected > 0) {
                    // EXPECT rather than ASSERT, so one run lists every wrong floor point. The
                    // counts tell the caller whether enough points were checked for the result to
                    // mean anything.
                    EXPECT_GT(brightness(px, py), 0) << "unlit floor at " << x << ", " << z;
                    ++litCount;
                } else if (expected < 0) {
                    EXPECT_EQ(brightness(px, py), 0) << "light beyond its reach at " << x << ", " << z;
                    ++darkCount;
                }
            }
    }

    // These three are shared by the whole suite and released in TearDownTestSuite, whereas pixels
    // below is new for each test, because gtest builds a fresh fixture every time.
    static inline bool ready = false;
    static inline Ref<Device> device;
    static inline Ref<TextureCube> whiteCube;
    std::vector<uint8_t> pixels;
};

// +1 where the light surely reaches (well inside), -1 where it cannot (beyond), 0 in between.
int classify(float distance, float inside, float beyond) {
    // The gap between the limits takes in the faint edge, where light may round down to 0 in eight
    // bits. For the point light of radius 5 the limits are 3.5 and 5.05, so a floor point 4.5 away
    // is not judged.
    if (distance < inside) return 1;
    if (distance > beyond) return -1;
    return 0;
}

TEST(DeferredSceneCamera, SwitchValueSelectsIndexWithOutOfRangeTakingTheLast) {
    struct Case {
        float value;
        int32_t count;
        int32_t index;
    };
    // Values in range are cut down to whole numbers: 2.7 of 3 gives 2. -0.5 must give the last
    // index although cutting it would give 0, so the sign has to be tested on the float. 1e30 and
    // NaN must likewise be caught before the conversion, which is undefined for them.
    for (const Case& c : {Case{2.7f, 3, 2}, Case{5.0f, 3, 2}, Case{-1.0f, 3, 2}, Case{-0.5f, 3, 2}, Case{0.0f, 3, 0},
                          Case{1.5f, 2, 1}, Case{0.99f, 4, 0}, Case{1e30f, 4, 3}, Case{NAN, 2, 1}})
        EXPECT_EQ(DeferredScene::cameraIndex(c.value, c.count), c.index) << c.value << " of " << c.count;
}

TEST_F(DeferredSceneTest, LightsAreGroupedByTypeKeepingSceneOrder) {
    Ref<TestScene> part(new TestScene({
        placed(new ProjectiveLight(Vector3(1, 1, 1), 1, 5, 60, 0.5f, 0.1f, TextureRegistry::get("pointlight.png")), {}),
        placed(new PointLight(Vector3(1, 0, 0), 1, 3), {}),
        placed(new CubeLight(Vector3(1, 1, 1), 1, 3, whiteCube), {}),
        placed(new PointLight(Vector3(0, 1, 0), 1, 3), {}),
    }));
    ASSERT_TRUE(part->load());
    // lightStart[t] is the index of the first light of type t, and the next entry is where that
    // type ends, which is why eight types need nine entries. Here type 1 (point) has [0, 2), type
    // 5 (cube) [2, 3) and type 7 (projective) [3, 4); equal neighbours mean an empty type.
    const int32_t expected[9] = {0, 0, 2, 2, 2, 2, 3, 3, 4};
    for (int32_t t = 0; t < 9; ++t) EXPECT_EQ(part->lightStart[t], expected[t]) << "type " << t;
    ASSERT_EQ(part->lights.size(), 4u);
    // Red was listed before green in the scene, so this and the next check show that grouping
    // keeps the order within a type.
    EXPECT_EQ(part->lights[0]->color.x, 1.0f);
    EXPECT_EQ(part->lights[1]->color.y, 1.0f);
    EXPECT_EQ(part->lights[2]->type(), LightType::Cube);
    EXPECT_EQ(part->lights[3]->type(), LightType::Projective);
}

TEST_F(DeferredSceneTest, OneDrawPerLightTypeButOnePerCubeAndProjectiveLightAndOneLightWritePerFrame) {
    const Vector3 white(1, 1, 1);
    Ref<TestScene> part(new TestScene({
        placed(new CubeLight(white, 1, 3, whiteCube), {0, 1, -6}),
        placed(new PointLight(white, 1, 3), {-2, 1, 0}),
        placed(new ProjectiveLight(white, 1, 5, 60, 0.5f, 0.1f, TextureRegistry::get("pointlight.png")), {0, 4, 0}),
        placed(new CubeLight(white, 1, 3, whiteCube), {3, 1, -6}),
        placed(new PointLight(white, 1, 3), {2, 1, 0}),
    }));
    ASSERT_TRUE(part->load());
    part->update(0.0f, 0.0f);
    part->camera = part->activeCamera;
    for (bool particles : {false, true}) {
        SCOPED_TRACE(particles ? "with light particles" : "without light particles");
        part->drawLightParticles = particles;
        device->resetState();
        part->draws.clear();
        {
            selvara::test::GlRecording recording;
            part->render(*device, 0.0f, 0.0f);
            EXPECT_EQ(selvara::test::GlCallRecorder::count("glMapBuffer"), 0);
            EXPECT_EQ(selvara::test::GlCallRecorder::count("glBufferSubData"), 1);
            EXPECT_EQ(selvara::test::GlCallRecorder::count("glBufferData"), 0);
        }
        // Points [0, 2) together, cubes [2, 4) one by one, the projective light [4, 5) alone; then the
        // light particles of the point and the cube ranges.
        std::vector<std::pair<int32_t, int32_t>> expected = {{0, 2}, {2, 1}, {3, 1}, {4, 1}};
        if (particles) {
            expected.push_back({0, 2});
            expected.push_back({2, 2});
        }
        EXPECT_EQ(part->draws, expected);
    }
    part->unload();
}

TEST_F(DeferredSceneTest, SceneWithoutLightsFailsToLoad) {
    Ref<TestScene> part(new TestScene({}));
    EXPECT_FALSE(part->load());
    // unload must also cope with a part whose load has failed.
    part->unload();
}

TEST_F(DeferredSceneTest, ProjectionFollowsTheGBufferAndRebuildsViewPositions) {
    Ref<TestScene> part = renderWith({placed(new AmbientLight(Vector3(1, 1, 1), 0.1f), {})});
    ASSERT_TRUE(part);
    float aspect = float(Width) / float(Height);
    // Half of the 45 degree field of view in radians, t = 0.4142. Times the aspect of 4/3 this
    // gives 0.5523 for the horizontal factor.
    float t = std::tan(45.0f / 2.0f * 0.017453292f);
    EXPECT_NEAR(part->projCoeffs[0], aspect * t, 1e-5f);
    EXPECT_NEAR(part->projCoeffs[1], t, 1e-5f);
    EXPECT_NEAR(part->projCoeffs[2], -1.0f, 1e-6f);
    // The last two coefficients turn depth z in -1..1 back into distance as 1 / (c3 * z + c4).
    // With near 1 and far 256, z = -1 gives 1 / (0.498 + 0.502) = 1, and z = 1 gives 1 / (2 / 512)
    // = 256.
    EXPECT_NEAR(part->projCoeffs[3], -(256.0f - 1.0f) / (2.0f * 256.0f), 1e-5f);
    EXPECT_NEAR(part->projCoeffs[4], (256.0f + 1.0f) / (2.0f * 256.0f), 1e-5f);
    EXPECT_FLOAT_EQ(part->invViewport[0], 1.0f / Width);
    EXPECT_FLOAT_EQ(part->invViewport[1], 1.0f / Height);
    part->unload();
}

struct LightCase {
    const char* name;
    // A factory rather than a node, so each part gets lights of its own and a test may change them
    // without affecting the next one.
    std::function<Ref<Node>()> make;
    // +1 surely lit, -1 surely dark, 0 undecided for a floor point.
    std::function<int(Vector3)> reach;
};

std::vector<LightCase> lightCases(const Ref<TextureCube>& whiteCube) {
    const Vector3 white(1, 1, 1);
    return {
        {"directional", [=] { return placed(new DirectionalLight(white, 0.8f), {}, {0, HalfPi * 0.8f, 0}); },
         [](Vector3) { return 1; }},
        {"point", [=] { return placed(new PointLight(white, 1.5f, 5.0f), {-2, 1.5f, 0}); },
         [](Vector3 p) { return classify((p - Vector3(-2, 1.5f, 0)).length(), 3.5f, 5.05f); }},
        {"spot",
         [=] { return placed(new SpotLight(white, 1.5f, 9.0f, 0.5f, 0.15f), {2, 5, -1}, {0, -HalfPi, 0}); },
         [](Vector3 p) {
             Vector3 d = p - Vector3(2, 5, -1);
             float cosAngle = -d.y / d.length();
             if (d.length() > 9.05f || cosAngle < std::cos(0.5f) - 0.01f) return -1;
             return (d.length() < 7.0f && cosAngle > std::cos(0.3f)) ? 1 : 0;
         }},
        // Wider than 45 degrees: its screen rectangle comes from the sphere around its cap's rim.
        {"wide spot",
         [=] { return placed(new SpotLight(white, 1.5f, 8.0f, 1.0f, 0.15f), {0, 3, 3}, {0, -HalfPi, 0}); },
         [](Vector3 p) {
             Vector3 d = p - Vector3(0, 3, 3);
             float cosAngle = -d.y / d.length();
             if (d.length() > 8.05f || cosAngle < std::cos(1.0f) - 0.01f) return -1;
             return (d.length() < 6.0f && cosAngle > std::cos(0.8f)) ? 1 : 0;
         }},
        // Below, beside and just behind the camera, shining past the eye at the floor in front of it:
        // the near plane cuts its cone, and the floor it lights at the bottom of the picture is
        // covered only by that cut, not by the far end of the cone.
        {"spot past the eye",
         [=] {
             return placed(new SpotLight(white, 1.5f, 30.0f, 0.3f, 0.1f), {3, 4, 17},
                           {0, HalfPi * 2 + std::atan2(4.0f, 12.0f), 0});
         },
         [](Vector3 p) {
             Vector3 d = p - Vector3(3, 4, 17);
             float cosAngle = -(d.y * 4.0f + d.z * 12.0f) / (d.length() * std::sqrt(160.0f));
             if (d.length() > 30.05f || cosAngle < std::cos(0.3f) - 0.01f) return -1;
             return (d.length() < 20.0f && cosAngle > std::cos(0.15f)) ? 1 : 0;
         }},
        // Its sphere reaches past the right edge of the picture: the outline around it is cut there.
        {"point at the picture's edge", [=] { return placed(new PointLight(white, 1.5f, 6.0f), {8, 1.0f, -2}); },
         [](Vector3 p) { return classify((p - Vector3(8, 1.0f, -2)).length(), 4.5f, 6.05f); }},
        // Below and in front of the eye, its sphere just short of it: the cone from the eye around the
        // sphere opens wider than a right angle, and the light keeps its rectangle.
        {"point beside the eye", [=] { return placed(new PointLight(white, 1.5f, 6.8f), {3, 5, 8}); },
         [](Vector3 p) { return classify((p - Vector3(3, 5, 8)).length(), 5.4f, 6.85f); }},
        {"area", [=] { return placed(new AreaLight(white, 1.5f, 4.0f), {3, 1.5f, 2}); },
         [](Vector3 p) { return classify((p - Vector3(3, 1.5f, 2)).length(), 2.8f, 4.05f); }},
        {"linear",
         [=] { return placed(new LinearLight(white, 1.5f, 6.0f, 2.0f), {-3, 0.8f, 3}, {-HalfPi, 0, 0}); },
         [](Vector3 p) {
             float t = std::clamp(p.x + 3.0f, 0.0f, 6.0f);
             float d = (p - Vector3(-3 + t, 0.8f, 3)).length();
             return classify(d, 1.4f, 2.05f);
         }},
        {"cube",
         [=] {
             return placed(new CubeLight(white, 1.5f, 4.0f, whiteCube), {0, 1.5f, -6});
         },
         [](Vector3 p) { return classify((p - Vector3(0, 1.5f, -6)).length(), 2.8f, 4.05f); }},
        // Its sphere reaches past the far plane: the rectangle, drawn at the back of the sphere and
        // depth-tested, must then sit on the far plane and still light the whole floor.
        {"cube past the far plane",
         [=] { return placed(new CubeLight(white, 1.5f, 400.0f, whiteCube), {0, 40, 0}); },
         [](Vector3) { return 1; }},
        {"ambient", [=] { return placed(new AmbientLight(Vector3(0.3f, 0.3f, 0.3f), 1.0f), {}); },
         [](Vector3) { return 1; }},
        {"projective",
         [=] {
             return placed(new ProjectiveLight(white, 1.5f, 9.0f, 60.0f, 0.5f, 0.15f, TextureRegistry::get("pointlight.png")),
                           {-1, 5, 1}, {0, HalfPi, 0});
         },
         [](Vector3 p) {
             Vector3 d = p - Vector3(-1, 5, 1);
             float cosAngle = -d.y / d.length();
             if (d.length() > 9.05f || cosAngle < std::cos(0.5f) - 0.01f) return -1;
             return (d.length() < 7.0f && cosAngle > std::cos(0.2f)) ? 1 : 0;
         }},
    };
}

TEST_F(DeferredSceneTest, EachLightTypeLightsItsAreaAndNothingBeyond) {
    for (const LightCase& c : lightCases(whiteCube)) {
        SCOPED_TRACE(c.name);
        // Each light is rendered alone, so any brightness found belongs to it and black floor
        // really is out of its reach.
        Ref<TestScene> part = renderWith({c.make()});
        ASSERT_TRUE(part);
        savePng(std::string("deferred_") + c.name);
        int32_t lit = 0, dark = 0;
        checkFloor(*part, c.reach, lit, dark);
        // Guards against passing on an empty check. No minimum is set for dark points, since the
        // directional and ambient lights reach the whole floor.
        EXPECT_GT(lit, 20) << "too few floor points inside the light's reach were checked";
        // Pixels the geometry pass left empty (the sky above the floor) receive no light.
        EXPECT_EQ(brightness(Width / 2, Height - 1), 0);
        part->unload();
    }
}

TEST_F(DeferredSceneTest, AllLightTypesTogetherAndLightParticles) {
    std::vector<Ref<Node>> lights;
    for (const LightCase& c : lightCases(whiteCube)) {
        lights.push_back(c.make());
        // Eight lights add up in one image, so each is dimmed; the point light goes from 1.5 to
        // 0.9. The cast holds only as long as every case makes a node derived from Light.
        static_cast<Light*>(lights.back().get())->intensity *= 0.6f;
    }
    Ref<TestScene> part(new TestScene(lights));
    part->drawLightParticles = true;
    part->radiusScale = 0.25f;
    ASSERT_TRUE(part->load());
    part->update(0.0f, 0.0f);
    part->camera = part->activeCamera;
    device->resetState();
    part->render(*device, 0.0f, 0.0f);
    readBack();
    savePng("deferred_all");
    // The point light's glow sprite is the brightest thing at its position.
    int32_t x, y;
    // The position of the point case in lightCases, repeated by hand; moving that light means
    // changing it here as well.
    ASSERT_TRUE(project(*part, Vector3(-2, 1.5f, 0), x, y));
    EXPECT_GT(brightness(x, y), 200);
    // A second frame rewrites the light buffer in place and gives the same picture.
    std::vector<uint8_t> first = pixels;
    // Rendered without another update, so nothing in the scene has moved. Light left over from the
    // first frame, or a buffer filled differently, would make the pixels differ.
    device->resetState();
    part->render(*device, 0.0f, 0.0f);
    readBack();
    EXPECT_EQ(pixels, first);
    part->unload();
}

// A cube light turned about two axes shows its map turned with it: every floor pixel it surely
// lights carries the colour of the face that the direction from the light, in the light's own
// axes, falls on (zero in that colour's zero channels, lit in the others).
TEST_F(DeferredSceneTest, CubeLightShowsItsMapTurnedWithTheLight) {
    const Vector3 centre(1, 1.5f, -2);
    Ref<CubeLight> light = placed(new CubeLight(Vector3(1, 1, 1), 1.5f, 7.0f, makeColouredCube()), centre, {0.6f, 0.35f, 0});
    Ref<TestScene> part = renderWith({light});
    ASSERT_TRUE(part);
    savePng("deferred_cube_faces");
    Matrix4 toLight = light->transform.worldMatrix.inverse();
    int32_t checked[6] = {0};
    for (float z = -12.0f; z <= 10.0f; z += 0.25f)
        for (float x = -12.0f; x <= 12.0f; x += 0.25f) {
            Vector3 world(x, 0.0f, z);
            int32_t px, py;
            if ((world - centre).length() > 5.0f || !project(*part, world, px, py) || hiddenByBox(*part, world)) continue;
            int32_t face = cubeFace(toLight.transformPoint(world), 0.15f);
            if (face < 0) continue;
            const uint8_t* pixel = &pixels[size_t((py * Width + px) * 4)];
            expectLitBy(pixel, faceColours[face],
                        "face " + std::to_string(face) + " at " + std::to_string(x) + ", " + std::to_string(z));
            ++checked[face];
        }
    int32_t facesSeen = 0;
    for (int32_t count : checked) facesSeen += count > 10;
    EXPECT_GE(facesSeen, 3) << "the floor should show at least three faces of the map";
    part->unload();
}

// A projector aimed down and one tilted and turned about its own axis show their image the right
// way round: every floor pixel well inside one quadrant of a four-coloured picture, where the light
// surely reaches, carries that quadrant's colour (zero in its zero channels, lit in the others). The
// quadrant comes from the light's textureMatrix on the CPU; the whole image lies inside the cone.
TEST_F(DeferredSceneTest, ProjectiveLightShowsItsImageTheRightWayRound) {
    Ref<Texture2D> quadrants = makeTexture(16, [](int32_t x, int32_t y, uint8_t* t) {
        const uint8_t* colour = faceColours[(x >= 8 ? 1 : 0) + (y >= 8 ? 2 : 0)];
        t[0] = colour[0], t[1] = colour[1], t[2] = colour[2], t[3] = 255;
    });
    struct Placement {
        const char* name;
        Vector3 position;
        Vector3 rotation;
    };
    for (const Placement& c : {Placement{"down", {0, 6, -1}, {0, HalfPi, 0}},
                               Placement{"tilted and turned", {-1, 5, 0}, {0.7f, HalfPi - 0.35f, 0.4f}}}) {
        SCOPED_TRACE(c.name);
        const float range = 14.0f;
        Ref<ProjectiveLight> light = placed(new ProjectiveLight(Vector3(1, 1, 1), 1.5f, range, 60, 0.75f, 0.1f, quadrants),
                                            c.position, c.rotation);
        Ref<TestScene> part = renderWith({light});
        ASSERT_TRUE(part);
        savePng(std::string("deferred_projective_") + c.name);
        Matrix4 toImage = light->textureMatrix * part->activeCamera->viewMatrix;
        int32_t checked[4] = {0};
        for (float z = -12.0f; z <= 10.0f; z += 0.25f)
            for (float x = -12.0f; x <= 12.0f; x += 0.25f) {
                Vector3 world(x, 0.0f, z);
                int32_t px, py;
                if ((world - c.position).length() > range * 0.85f || !project(*part, world, px, py) ||
                    hiddenByBox(*part, world))
                    continue;
                Vector3 p = toImage.transformPoint(world);
                float w = toImage(3, 0) * world.x + toImage(3, 1) * world.y + toImage(3, 2) * world.z + toImage(3, 3);
                if (w <= 0.0f) continue;
                float u = p.x / w, v = p.y / w;
                auto clear = [](float t) { return t > 0.06f && t < 0.94f && std::fabs(t - 0.5f) > 0.06f; };
                if (!clear(u) || !clear(v)) continue;
                int32_t quadrant = (u >= 0.5f ? 1 : 0) + (v >= 0.5f ? 2 : 0);
                const uint8_t* pixel = &pixels[size_t((py * Width + px) * 4)];
                expectLitBy(pixel, faceColours[quadrant],
                            "quadrant " + std::to_string(quadrant) + " at " + std::to_string(x) + ", " + std::to_string(z));
                ++checked[quadrant];
            }
        for (int32_t q = 0; q < 4; ++q) EXPECT_GT(checked[q], 10) << "too few floor points in quadrant " << q;
        part->unload();
    }
}

// The intro's wall from the baked content under lights of every type, for a person to look at:
// highlights must follow the plates and rivets of the normal map, light edges must be soft.
class ContentWall : public DeferredScene {
public:
    Ref<Scene> createScene() override {
        Ref<Program> program = ProgramRegistry::get("deferred/geometry_dot3");
        const Ref<Mesh>& mesh = MeshRegistry::get("wall-1.rmsh");
        // Both come from registries filled elsewhere, so a missing one is reported by returning no
        // scene, before either is used.
        if (!program || !mesh) return nullptr;
        SamplerSetBuilder builder;
        builder.setProgram(program);
        builder.create();
        builder.add(TextureRegistry::get("metal-detail.jpg"), "detail");
        builder.add(TextureRegistry::get("metal2-diff.jpg"), "diffuse");
        builder.add(TextureRegistry::get("metal2-spec.jpg"), "specular");
        builder.add(TextureRegistry::get("metal2-dot3.jpg"), "bump");

        Ref<Group> root(new Group);
        Ref<ProgramNode> programNode(new ProgramNode(program));
        Ref<SamplerSetNode> samplers(new SamplerSetNode(builder.result()));
        // Uses the buffers owned by the registered mesh, unlike TestScene, which makes its own.
        // Only the mesh's first range is drawn below.
        Ref<VAOModel> model(new VAOModel(createVertexArray(program, mesh->vertexBuffer, mesh->indexBuffer)));
        addChild(root, programNode);
        interpose(programNode, samplers);
        interpose(samplers, model);
        interpose(model, Ref<Node>(new SubModel(mesh->ranges[0])));

        activeCamera = placed(new Camera(45, 1, 256), Vector3(0, 0, 18));
        insertSibling(root, activeCamera, true);
        const Ref<Texture>& cube = TextureRegistry::get("cubemaps/viruslight");
        // The spot is turned by two quarter turns to face the wall, while the projective light
        // faces it unrotated: without rotation the two shine in opposite directions along Z. The
        // same difference explains the opposite pitch signs in lightCases.
        for (Ref<Node> light : std::vector<Ref<Node>>{
                 placed(new PointLight(Vector3(1.0f, 0.7f, 0.4f), 1.2f, 7.0f), {-7, 3, 2.5f}),
                 placed(new SpotLight(Vector3(0.8f, 0.9f, 1.0f), 1.5f, 14.0f, 0.35f, 0.1f), {7, 3, 7}, {HalfPi * 2, 0, 0}),
                 placed(new ProjectiveLight(Vector3(1, 1, 1), 1.5f, 16.0f, 50.0f, 0.45f, 0.1f,
                                            TextureRegistry::get("cubemaps/viruslight_c04.png")),
                        {0, -4, 9}),
                 placed(new CubeLight(Vector3(0.8f, 0.9f, 1.0f), 1.5f, 6.0f, cube), {-7, -4, 2.5f}),
                 placed(new LinearLight(Vector3(0.5f, 1.0f, 0.6f), 1.0f, 7.0f, 2.5f), {2, 6, 1.5f}, {-HalfPi, 0, 0}),
                 placed(new AmbientLight(Vector3(1, 1, 1), 0.04f), {}),
                 placed(new DirectionalLight(Vector3(1, 1, 1), 0.15f), {}, {2.214f, 0, 0}),
             })
            insertSibling(root, light, true);
        Ref<Scene> result(new Scene);
        result->root = root;
        return result;
    }

    Ref<Camera> activeCamera;
};

TEST_F(DeferredSceneTest, BakedWallUnderEveryLightType) {
    // Missing content skips the test, but content that is present and fails to load fails it.
    if (!std::filesystem::exists("data/models/wall-1.rmsh")) GTEST_SKIP() << "the baked content is not in data/";
    // Textures and meshes have to be registered before the part loads, because createScene looks
    // them up by name.
    ASSERT_TRUE(loadSharedTextures());
    ASSERT_TRUE(loadSharedMeshes());
    Ref<ContentWall> part(new ContentWall);
    ASSERT_TRUE(part->load());
    part->update(0.0f, 0.0f);
    part->camera = part->activeCamera;
    device->resetState();
    part->render(*device, 0.0f, 0.0f);
    readBack();
    savePng("deferred_content_wall");
    int32_t lit = 0;
    // Adds 1 for each pixel whose three channels sum to more than 30, so (10, 10, 10) does not
    // count and (11, 11, 11) does.
    for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 30;
    // Asks for more than a quarter of the image, 19200 of 76800 pixels. That only rules out a
    // black or nearly black frame; the finer points are left to the eye.
    EXPECT_GT(lit, Width * Height / 4);
    part->unload();
}

}  // namespace
