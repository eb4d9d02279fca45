// The composite behind the deferred renderer: a small lit scene (a floor, two boxes standing on it,
// an ambient light, a broad point light and a hot spot) rendered through DeferredScene, then each
// effect switched on in turn. The frames go to post_frames/ and are checked for what must be visible.
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "PostFixture.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "engine/scene/StateNodes.h"
#include "render/BlitEngine.h"
#include "render/DeferredScene.h"
#include "render/GradientNoise.h"
#include "render/LightStreaksEngine.h"
#include "render/MotionBlurEngine.h"
#include "render/SSAOEngine.h"

namespace selvara::test {
namespace {

// The fields are packed without gaps: 3, 3, 4 and 2 floats start at bytes 0, 12, 24 and 40 of a
// 48-byte vertex. createScene writes those offsets out by hand, so a change here must be made
// there too.
struct Vertex {
    float position[3];
    float normal[3];
    float tangent[4];
    float texCoord[2];
};

// The order of the edges decides the front side: the normal is edgeU x edgeV, and triangles 0-1-2
// and 0-2-3 wind counter-clockwise seen from there. Parallel edges would give no usable normal.
// Quads share no corners, so neighbouring faces keep their own normals. The 16-bit indices limit
// the whole mesh to 65536 vertices.
void addQuad(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices, Vector3 corner, Vector3 edgeU,
             Vector3 edgeV) {
    Vector3 normal = edgeU.cross(edgeV).normalized();
    Vector3 tangent = edgeU.normalized();
    auto base = uint16_t(vertices.size());
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        Vector3 p = corner + edgeU * c[0] + edgeV * c[1];
        vertices.push_back({{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}, {tangent.x, tangent.y, tangent.z, 1.0f},
                            {c[0], c[1]}});
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(base + i));
}

// Adds front, back, right, left and top; the underside is left out because the boxes stand on the
// floor. The edges are signed so that the cross products point outwards: x by y gives +z for the
// face at high.z. Swapping low and high would turn the faces inwards.
void addBox(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices, Vector3 low, Vector3 high) {
    Vector3 size = high - low;
    Vector3 x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
    addQuad(vertices, indices, Vector3(low.x, low.y, high.z), x, y);
    addQuad(vertices, indices, Vector3(high.x, low.y, low.z), -x, y);
    addQuad(vertices, indices, Vector3(high.x, low.y, high.z), -z, y);
    addQuad(vertices, indices, Vector3(low.x, low.y, low.z), z, y);
    addQuad(vertices, indices, Vector3(low.x, high.y, high.z), x, -z);
}

// Sets position and rotation together with the mode flags that name them. Pass a node fresh from
// new, since the returned Ref takes charge of its lifetime.
template <class N>
Ref<N> placed(N* node, Vector3 position, Vector3 rotation = {}) {
    node->transform.mode = TransformMode::Position | TransformMode::Rotation;
    node->transform.position = position;
    node->transform.rotation = rotation;
    return Ref<N>(node);
}

// Low and high corner of each box, with the feet at y 0. The occlusion test aims just in front of
// the left box's front face at z 0, and the gap from x -2 to 2 leaves room for the hot spot, so
// moving a box means moving those points too.
const Vector3 boxes[2][2] = {{Vector3(-5, 0, -3), Vector3(-2, 2.5f, 0)}, {Vector3(2, 0, -4), Vector3(4, 3, -2)}};

// The camera is kept in a member as well as in the scene because the fixture makes it the part's
// camera and projects world points through its matrices.
class LitScene : public DeferredScene {
public:
    Ref<Scene> createScene() override {
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        addQuad(vertices, indices, Vector3(-20, 0, 20), Vector3(40, 0, 0), Vector3(0, 0, -40));
        for (const auto& box : boxes) addBox(vertices, indices, box[0], box[1]);
        Ref<VertexBuffer> vertexBuffer = staticVertices(
            vertices.data(), vertices.size() * sizeof(Vertex), sizeof(Vertex),
            {{AttributeSemantic::Position, 0, 3}, {AttributeSemantic::Normal, 12, 3}, {AttributeSemantic::Tangent, 24, 4},
             {AttributeSemantic::TexCoord, 40, 2}});
        Ref<IndexBuffer> indexBuffer = staticIndices(indices.data(), indices.size());

        // Looked up by name, so SetUpTestSuite must have registered the program before the part is
        // loaded.
        Ref<Program> program = ProgramRegistry::get("deferred/geometry_dot3");
        SamplerSetBuilder builder;
        builder.setProgram(program);
        builder.create();
        builder.add(flatTexture(170, 170, 170), "diffuse");
        builder.add(flatTexture(40, 40, 40), "specular");
        // A flat bump map: 128, 128, 255 stands for a tangent-space normal pointing straight out,
        // so the surface is lit by its vertex normals.
        builder.add(flatTexture(128, 128, 255), "bump");
        builder.add(flatTexture(255, 255, 255), "detail");

        Ref<Group> root(new Group);
        root->mask = ~0u;
        Ref<ProgramNode> programNode(new ProgramNode(program));
        Ref<SamplerSetNode> samplers(new SamplerSetNode(builder.result()));
        Ref<VAOModel> model(new VAOModel(createVertexArray(program, vertexBuffer, indexBuffer)));
        // One range covers the whole mesh: the floor and five faces for each of two boxes make 11
        // quads, hence 66 indices and 44 vertices, with 43 as the highest vertex.
        MeshRange range{0, 0, int32_t(indices.size()), 0, int32_t(vertices.size()) - 1, GL_TRIANGLES};
        Ref<SubModel> drawable(new SubModel(range));
        addChild(root, programNode);
        interpose(programNode, samplers);
        interpose(samplers, model);
        interpose(model, drawable);

        // The tilt is that of a 7 unit drop over 12 units, about 30 degrees. From z 11 that line
        // meets the floor at z -1, right below the small bright light.
        activeCamera = placed(new Camera(45, 1, 256), Vector3(0, 7, 11), Vector3(0, std::atan2(7.0f, 12.0f), 0));
        cameras.push_back(activeCamera);
        insertSibling(root, activeCamera, true);
        insertSibling(root, placed(new AmbientLight(Vector3(1, 1, 1), 0.3f), {}), true);
        insertSibling(root, placed(new PointLight(Vector3(1.0f, 0.9f, 0.8f), 1.0f, 14.0f), {0, 5, 0}), true);
        // A small, very bright pool of light on the floor between the boxes: the glow source.
        insertSibling(root, placed(new PointLight(Vector3(0.8f, 0.9f, 1.0f), 6.0f, 1.6f), {0, 0.4f, -1}), true);
        Ref<Scene> result(new Scene);
        result->root = root;
        return result;
    }

    Ref<Camera> activeCamera;
};

class BlitEngineSceneTest : public PostFixture {
protected:
    // Registers the programs under the names the renderer and createScene ask for. This has to be
    // done before SetUp loads the part.
    static void SetUpTestSuite() {
        PostFixture::SetUpTestSuite();
        for (const char* name : DeferredScene::lightProgramNames) {
            Ref<Program> program = buildProgram("data/shaders/", name, true);
            ASSERT_TRUE(program) << name;
            ProgramRegistry::add(name, program);
        }
        Ref<Program> geometry = buildProgram("data/shaders/", "deferred/geometry_dot3", false);
        ASSERT_TRUE(geometry);
        ProgramRegistry::add("deferred/geometry_dot3", geometry);
    }

    // Leaves every test with a loaded part, a ready composite and a reference frame. The frame
    // comes last because it needs all the rest, and it is drawn before a test switches on an
    // effect.
    void SetUp() override {
        PostFixture::SetUp();
        initNoiseTables();
        part = Ref<LitScene>(new LitScene);
        ASSERT_TRUE(part->load());
        ASSERT_TRUE(blit->init(W, H, "identity_lut"));
        // The same near and far distances as the scene's camera; the depth-based effects need them
        // to turn stored depth back into distance.
        blit->setCameraRange(1, 256);
        plain = renderFrame();
    }

    // Undoes SetUp in reverse: the part is unloaded while its Ref still holds it, and both objects
    // are let go before the base fixture cleans up.
    void TearDown() override {
        part->unload();
        part.reset();
        blit.reset();
        PostFixture::TearDown();
    }

    // One frame of the part as the show draws it: reset, deferred render, composite.
    Image renderFrame() {
        startFrame();
        clearBackBuffer();
        part->update(0.0f, 0.0f);
        part->camera = part->activeCamera;
        part->render(*device, 0.0f, 0.0f);
        blit->render(*device);
        // Checked after every frame, so that a GL error is reported by the frame that raised it
        // and not by a later one.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return readBackBuffer();
    }

    // Clears every slot first, so the result does not depend on what was on before; an empty list
    // switches everything off. Pass counts and effect parameters are left as they were and carry
    // over to the next frame.
    void switchOnly(std::initializer_list<int> effects) {
        for (int slot = 0; slot < BlitEngine::EffectCount; ++slot) blit->setEnabled(slot, false);
        for (int slot : effects) blit->setEnabled(slot, true);
    }

    // Finds the pixel that shows a world point, with y counted upwards from the bottom row. The
    // result is false behind the camera or outside the frame, and x and y must not be used then.
    bool project(Vector3 world, int32_t& x, int32_t& y) const {
        Matrix4 clip = part->activeCamera->projectionMatrix * part->activeCamera->viewMatrix;
        Vector3 p = clip.transformPoint(world);
        // The fourth clip coordinate is worked out by hand from the matrix's last row, for the
        // perspective division below.
        float w = clip(3, 0) * world.x + clip(3, 1) * world.y + clip(3, 2) * world.z + clip(3, 3);
        // Maps -1..1 to 0..W: a point on the camera's axis gives 0.5 * W, the middle column.
        x = int32_t(std::floor((p.x / w * 0.5f + 0.5f) * W));
        y = int32_t(std::floor((p.y / w * 0.5f + 0.5f) * H));
        return w > 0 && x >= 0 && x < W && y >= 0 && y < H;
    }

    // The brightest pixel of the plain frame and the first pixel to its right that has fallen below
    // 0.6 (the lit floor around it stays below that): just outside the hot spot.
    void hotSpotEdge(int32_t& x, int32_t& y) const {
        size_t brightest = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            if (luminance(plain[i]) > luminance(plain[brightest])) brightest = i;
        }
        // Pixels are stored row by row, so the index splits into a row by division and a column by
        // remainder.
        y = int32_t(brightest) / W;
        x = int32_t(brightest) % W;
        while (x < W - 1 && luminance(at(plain, W, x, y)) > 0.6f) ++x;
    }

    Ref<LitScene> part;
    Ref<BlitEngine> blit{new BlitEngine()};
    Image plain;
};

TEST_F(BlitEngineSceneTest, PlainCompositeShowsTheLitScene) {
    savePng("scene_plain", plain, W, H);
    EXPECT_EQ(blit->variant, 0);
    int32_t x, y;
    ASSERT_TRUE(project({0, 0, 3}, x, y));
    EXPECT_GT(luminance(at(plain, W, x, y)), 0.1f) << "the floor is lit";
    hotSpotEdge(x, y);
    // Four pixels back from the edge lies inside the spot again, which is where the glow must find
    // its light.
    EXPECT_GT(luminance(at(plain, W, x - 4, y)), 0.5f) << "the hot spot is bright enough to glow";
}

TEST_F(BlitEngineSceneTest, GlowAndStreaksBrightenAroundTheHotSpot) {
    int32_t x, y;
    hotSpotEdge(x, y);
    blit->passes[BlitEngine::Glow] = 2;
    switchOnly({BlitEngine::Glow});
    Image glow = renderFrame();
    savePng("scene_glow", glow, W, H);
    EXPECT_GT(luminance(at(glow, W, x + 3, y)), luminance(at(plain, W, x + 3, y)) + 0.03f);
    EXPECT_GT(luminance(at(glow, W, x - 6, y + 8)), luminance(at(plain, W, x - 6, y + 8)));

    switchOnly({BlitEngine::LightStreaks});
    blit->passes[BlitEngine::LightStreaks] = 4;
    LightStreaksEngine& streaks = blit->lightStreaks();
    // Weights that fall off this slowly carry the light far along a streak, so that it shows
    // clearly at the sample point.
    const float longFallOff[4] = {1.0f, 0.95f, 0.9f, 0.85f};
    std::copy(longFallOff, longFallOff + 4, streaks.weights1);
    std::copy(longFallOff, longFallOff + 4, streaks.weights2);
    streaks.color[0] = streaks.color[1] = streaks.color[2] = 0.85f;
    streaks.color[3] = 12.0f;
    Image star = renderFrame();
    savePng("scene_lightstreaks", star, W, H);
    EXPECT_GT(luminance(at(star, W, x + 4, y + 4)), luminance(at(plain, W, x + 4, y + 4)) + 0.02f);

    // Far above the hot spot, off the streaks' diagonals, the glow adds nothing and the streaks at
    // most the faint haze their crossing directions leave.
    EXPECT_NEAR(luminance(at(glow, W, x - 4, H - 4)), luminance(at(plain, W, x - 4, H - 4)), 0.02f);
    EXPECT_LT(luminance(at(star, W, x - 4, H - 4)), 0.1f);
}

TEST_F(BlitEngineSceneTest, OcclusionDarkensWhereBoxesMeetTheFloor) {
    switchOnly({BlitEngine::AmbientOcclusion});
    blit->ambientOcclusion().radius = 0.5f;
    Image occluded = renderFrame();
    savePng("scene_ssao", occluded, W, H);
    savePng("scene_ssao_buffer", readTexture("ssao_buffer"), W, H);
    EXPECT_EQ(blit->variant, 1);
    int32_t x, y;
    // At the foot of the left box's front face, a hair in front of it.
    ASSERT_TRUE(project({-3.5f, 0.0f, 0.05f}, x, y));
    // Compared with the same pixel of the plain frame, so the uneven lighting cancels out: the
    // crease must lose over 15 percent, open floor less than 7.
    EXPECT_LT(luminance(at(occluded, W, x, y)), 0.85f * luminance(at(plain, W, x, y)));
    // Open floor keeps its light.
    ASSERT_TRUE(project({0.0f, 0.0f, 4.0f}, x, y));
    EXPECT_GT(luminance(at(occluded, W, x, y)), 0.93f * luminance(at(plain, W, x, y)));
}

TEST_F(BlitEngineSceneTest, DepthOfFieldAndMotionBlurFollowTheSwitches) {
    switchOnly({BlitEngine::DepthOfField});
    float focus[4] = {12.0f, 2.0f, 8.0f, 0.0f};
    std::copy(focus, focus + 4, blit->dofParams);
    Image dof = renderFrame();
    savePng("scene_depth_of_field", dof, W, H);
    EXPECT_EQ(blit->variant, 4);

    // A colour the blur would not produce over the whole image: if any pass wrote to dof_color,
    // the marker would be gone.
    const Rgba sentinel{10, 200, 30, 255};
    fillColour("dof_color", sentinel);
    switchOnly({BlitEngine::MotionBlur});
    EXPECT_EQ(renderFrame(), plain) << "motion blur without depth of field changes nothing";
    for (const Rgba& p : readTexture("dof_color")) ASSERT_EQ(p, sentinel);

    switchOnly({BlitEngine::MotionBlur, BlitEngine::DepthOfField});
    // Puts every depth out of focus, so that the smear is not held back anywhere in the frame.
    float everywhere[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    std::copy(everywhere, everywhere + 4, blit->dofParams);
    Matrix4 projection = part->activeCamera->projectionMatrix;
    Matrix4 view = part->activeCamera->viewMatrix;
    // The two matrices work as a pair: the inverse takes a pixel of this frame back to the world,
    // and the previous one takes that point to where it stood a frame ago. The translation comes
    // after the view, so it is a sideways shift of 0.4 in camera space.
    blit->motionBlur().currentMatrix = (projection * view).inverse();
    blit->motionBlur().previousMatrix = projection * Matrix4::translation({-0.4f, 0.0f, 0.0f}) * view;
    Image moving = renderFrame();
    savePng("scene_motion_blur", moving, W, H);
    EXPECT_NE(moving, plain);
}

}  // namespace
}  // namespace selvara::test
