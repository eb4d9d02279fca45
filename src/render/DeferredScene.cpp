/*
 * Draws a scene with deferred lighting: geometry fills the G-buffer, then the lights are added up,
 * type by type, in the light accumulation image. load builds the scene and sorts its lights; from
 * then on a light's index in lights is also its record in lightRecords and its vertex in
 * lightBuffer, and lightStart marks where each type begins. Each frame render sets the projection,
 * refreshes the records in view space, draws the geometry and then the lights. load must have
 * succeeded and camera must be set before render.
 */
#include "render/DeferredScene.h"

#include <algorithm>
#include <cmath>

#include "engine/gpu/GL.h"
#include "engine/gpu/RenderState.h"
#include "engine/resources/Registry.h"
#include "engine/core/Assert.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "render/PassProfiler.h"
#include "render/SpritePass.h"

using namespace greyfern;

namespace selvara {

// A light of type t is drawn with entry t, so this order has to follow the LightType values; the
// last entry draws the light particles.
const char* const DeferredScene::lightProgramNames[LightProgramCount] = {
    "deferred/dirlight",    "deferred/pointlight", "deferred/spotlight",       "deferred/arealight",
    "deferred/linearlight", "deferred/cubelight",  "deferred/ambientlight",    "deferred/projectivelight",
    "deferred/light_particle",
};

namespace {

// Textures every light program may sample, by the sampler name the programs use.
struct LightTexture {
    const char* texture;
    const char* sampler;
};

const LightTexture lightTextures[] = {
    {"diffuse_specular", "diffuse_specular"},
    {"normal_depth", "normal_depth"},
    {"backbuffer_depth", "depth"},
    {"cubemaps/viruslight", "cubemap"},
    {"pointlight.png", "proj_tex"},
    {"pointlight.png", "particle"},
};

const float gbufferClearDiffuse[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// A normal facing away from the eye at the depth of the far plane.
const float gbufferClearNormal[4] = {0.0f, 0.0f, -1.0f, 1.0f};

// The type is the low byte of kind: 0x103 gives 3. The sort in loadLightPrograms compares the
// whole kind, so the types come out grouped as long as the upper bits of the lights agree.
int32_t lightType(const Light& light) { return light.kind() & 0xff; }

// The device needs a bound program to take a matrix (it uploads at once to a program that declares
// it); a device with a store-only entry takes it directly.
template <class D, class M>
void storeMatrix(D& device, StandardMatrix slot, const M& matrix, const Ref<Program>& fallback) {
    // This works because D is a template parameter: the branch not taken is discarded, whereas a
    // plain function would have to compile both.
    if constexpr (requires { device.storeMatrix(slot, matrix); }) {
        device.storeMatrix(slot, matrix);
    } else {
        if (!device.program()) device.bindProgram(fallback);
        device.setMatrix(slot, matrix);
    }
}

// Moves out on by three floats, so that the four calls per light in fillLightBuffer lay down
// twelve floats, 48 bytes, with no index to keep.
void write(float*& out, const Vector3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out += 3;
}

BlendState geometryBlend() { return BlendState(); }

DepthStencilState geometryDepthStencil() {
    DepthStencilState state;
    state.depthTest = true;
    state.depthWrite = true;
    state.depthFunction = CompareFunction::LessEqual;
    return state;
}

RasterizerState geometryRasterizer() { return RasterizerState(); }

BlendState lightBlend() {
    BlendState state;
    state.enabled = true;
    // One and One add the source to the target: two lights giving 0.2 and 0.3 leave 0.5, in
    // whichever order they are drawn.
    state.srcColor = BlendFactor::One;
    state.dstColor = BlendFactor::One;
    state.bufferBlendMask = 1;
    return state;
}

DepthStencilState lightDepthStencil() {
    DepthStencilState state;
    state.depthTest = false;
    state.depthWrite = false;
    return state;
}

// Cube lights test their rectangle, placed at the back of the light's sphere, against the scene's
// depth: only pixels whose surface is no farther than that pass. Nothing is written.
DepthStencilState cubeLightDepthStencil() {
    DepthStencilState state;
    state.depthTest = true;
    state.depthWrite = false;
    state.depthFunction = CompareFunction::GreaterEqual;
    return state;
}

RasterizerState lightRasterizer() {
    RasterizerState state;
    state.cullEnabled = false;
    return state;
}

}  // namespace

DeferredScene::DeferredScene() = default;

DeferredScene::~DeferredScene() = default;

bool DeferredScene::load() {
    stateSet = new StateSet;
    // The scene comes first because loadLightPrograms walks its nodes for lights, and fails when
    // it finds none.
    scene = createScene();
    if (!scene) return false;
    if (!loadLightPrograms()) return false;
    gbuffer = FramebufferRegistry::get("gbuffer");
    lightAccumulation = FramebufferRegistry::get("light_accumulation");
    return true;
}

// Has to come between two loads, because loadLightPrograms appends to the program, sampler and
// array lists. lights holds plain pointers to the scene's nodes, so nothing may use them once
// scene is reset.
void DeferredScene::unload() {
    lightArrays.clear();
    lightPrograms.clear();
    lightSamplers.clear();
    cameras.clear();
    camera.reset();
    stateSet.reset();
    scene.reset();
    gbuffer.reset();
    lightAccumulation.reset();
    lights.clear();
}

void DeferredScene::update(float beat, float frameTime) {
    if (scene) scene->update(beat);
}

void DeferredScene::render(Device& device, float beat, float frameTime) {
    setupProjection(device);
    fillLightBuffer();
    {
        PassScope timed(RenderPass::Geometry);
        renderGeometry(device);
    }
    renderLights(device, beat);
}

// Called at the end of renderLights with the light accumulation image still bound and additive
// blending still set, so what is drawn here adds to the lit image unless it sets its own state.
void DeferredScene::renderAfterLights(Device& device, const Matrix4& view, float beat) {}

// The last camera is the fallback: with 4 cameras, 2.7 gives 2, while -1, 4.0 and a NaN give 3.
// The negated test is what catches a NaN, as comparing it with >= is false.
int32_t DeferredScene::cameraIndex(float switchValue, int32_t cameraCount) {
    GF_ASSERT(cameraCount > 0);
    // Compared as floats first so that no value, however large or negative, overflows the conversion.
    if (!(switchValue >= 0.0f) || switchValue >= float(cameraCount)) return cameraCount - 1;
    return std::min(int32_t(std::floor(switchValue)), cameraCount - 1);
}

const Ref<Camera>& DeferredScene::selectCamera(float beat) const {
    GF_ASSERT(!cameras.empty());
    // Without a switch curve, -1 makes cameraIndex choose the last camera.
    float value = cameraSwitch ? cameraSwitch->evaluate(beat) : -1.0f;
    return cameras[size_t(cameraIndex(value, int32_t(cameras.size())))];
}

bool DeferredScene::loadLightPrograms() {
    for (int32_t t = 0; t < LightProgramCount; ++t) {
        Ref<Program> program = ProgramRegistry::get(lightProgramNames[t]);
        if (!program) return false;
        lightPrograms.push_back(program);
        SamplerSetBuilder builder;
        builder.setProgram(program);
        builder.create();
        for (const LightTexture& binding : lightTextures) {
            const Ref<Texture>& texture = TextureRegistry::get(binding.texture);
            if (texture) builder.add(texture, binding.sampler);
        }
        lightSamplers.push_back(builder.result());
        lightUniforms[t].resolve(*program, "radiusScale");
    }

    collectLights();
    if (lights.empty()) return false;
    // Stable, so lights of one kind keep their order in the scene tree.
    std::stable_sort(lights.begin(), lights.end(),
                     [](const Light* a, const Light* b) { return a->kind() < b->kind(); });
    // lightStart[t] becomes the index of the first light whose type is at least t. Sorted types 1,
    // 1, 5 give starts 0, 0, 2, 2, 2, 2, 3 for t = 0 to 6, so type 1 has 2 - 0 = 2 lights, type 5
    // has 3 - 2 = 1 and type 3 has 2 - 2 = 0.
    size_t index = 0;
    for (int32_t t = 0; t < LightProgramCount; ++t) {
        while (index < lights.size() && lightType(*lights[index]) < t) ++index;
        lightStart[t] = int32_t(index);
    }
    lightStart[LightTypeCount] = int32_t(lights.size());

    lightBuffer = new VertexBuffer;
    lightBuffer->stride = LightRecordSize;
    // The slots have mesh names but carry light data, in the order fillLightBuffer writes it:
    // position, params, colour and extra, 12 bytes apiece. A change here needs the same change
    // there and in the light programs' inputs.
    lightBuffer->addAttribute(AttributeSemantic::Position, 0, 3);
    lightBuffer->addAttribute(AttributeSemantic::Normal, 12, 3);
    lightBuffer->addAttribute(AttributeSemantic::Color, 24, 3);
    lightBuffer->addAttribute(AttributeSemantic::TexCoord, 36, 3);
    lightBuffer->create();
    // Null data just reserves the room; the records are written anew each frame, hence the
    // streaming hint.
    lightBuffer->setData(lights.size() * LightRecordSize, nullptr, BufferUsage::StreamDraw);
    lightRecords.assign(lights.size() * (LightRecordSize / sizeof(float)), 0.0f);

    for (const Ref<Program>& program : lightPrograms)
        lightArrays.push_back(createVertexArray(program, lightBuffer, nullptr));
    return true;
}

// Pre-order walk without recursion: a node, its first child's subtree, then its next sibling.
void DeferredScene::collectLights() {
    lights.clear();
    std::vector<Node*> pending;
    if (scene->root) pending.push_back(scene->root.get());
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node->isLight()) lights.push_back(static_cast<Light*>(node));
        // The list is used last in, first out, so the sibling goes on first and waits until the
        // child's whole subtree is done. Siblings of the root, if it has any, are visited too.
        if (node->nextSibling) pending.push_back(node->nextSibling.get());
        if (node->firstChild) pending.push_back(node->firstChild.get());
    }
}

Camera& DeferredScene::activeCamera() const {
    GF_ASSERT(camera && camera->isCamera());
    return static_cast<Camera&>(*camera);
}

Matrix4 DeferredScene::frameProjection(const Camera& eye) const {
    // Converted before dividing: as integers, 1280 / 720 would give 1 in place of about 1.78.
    const float aspect = float(gbuffer->width) / float(gbuffer->height);
    return perspective(eye.fov, aspect, eye.nearPlane, eye.farPlane);
}

void DeferredScene::setupProjection(Device& device) {
    Camera& active = activeCamera();
    active.projectionMatrix = frameProjection(active);
    Matrix4 inverse = active.projectionMatrix.inverse();
    projectionCoefficients(inverse, projCoeffs);
    storeMatrix(device, StandardMatrix::Projection, active.projectionMatrix, lightPrograms[0]);
    storeMatrix(device, StandardMatrix::ProjectionInverse, inverse, lightPrograms[0]);
}

// Writes one record per entry of lights, in the same order, because renderLights draws light i as
// vertex i. The buffer's room was set from the number of lights at load, so that number has to
// stay the same.
void DeferredScene::fillLightBuffer() {
    const Matrix4& view = activeCamera().viewMatrix;
    // Directions go to view space through the inverse transpose, which keeps them right under any
    // scaling the view might carry.
    Matrix3 normal = view.upper3x3().inverse().transposed();
    // Made in the records kept for it, then written in one go.
    lightRecords.resize(lights.size() * (LightRecordSize / sizeof(float)));
    float* out = lightRecords.data();
    for (Light* light : lights) {
        const Matrix4& world = light->transform.worldMatrix;
        const Vector3 axis(world(0, 2), world(1, 2), world(2, 2));
        Vector3 position = view.transformPoint(light->transform.worldPosition);
        Vector3 params;
        Vector3 extra;
        switch (lightType(*light)) {
        case LightType::Directional:
            // A directional light has no place, so the position slot carries its unit direction in
            // view space instead.
            position = (normal * Vector3(world(2, 0), world(2, 1), world(2, 2))).normalized();
            params = {0.0f, 0.0f, 1.0f};
            break;
        case LightType::Point:
            params = Vector3(1.0f, 1.0f, 1.0f) * static_cast<PointLight*>(light)->range;
            break;
        case LightType::Spot: {
            auto* spot = static_cast<SpotLight*>(light);
            params = {spot->cosOuter, spot->cosInner, spot->range};
            extra = normal * axis;
            break;
        }
        case LightType::Area:
            params = Vector3(1.0f, 1.0f, 1.0f) * static_cast<AreaLight*>(light)->range;
            break;
        case LightType::Linear: {
            auto* linear = static_cast<LinearLight*>(light);
            params = {linear->length, linear->radius, 0.0f};
            // The far end of the line: the point at length on the light's own z axis, taken
            // through world space to view space, so that position and extra are the two ends.
            extra = view.transformPoint(world.transformPoint(Vector3(0.0f, 0.0f, linear->length)));
            break;
        }
        case LightType::Cube:
            params = Vector3(1.0f, 1.0f, 1.0f) * static_cast<CubeLight*>(light)->range;
            break;
        case LightType::Ambient:
            break;
        case LightType::Projective: {
            auto* projective = static_cast<ProjectiveLight*>(light);
            params = {projective->cosOuter, projective->cosInner, projective->range};
            extra = normal * axis;
            // Has to run before renderLights sends this light's textureMatrix.
            projective->updateProjector(view);
            break;
        }
        default:
            break;
        }
        write(out, position);
        write(out, params);
        // Intensity is folded into the colour: (1, 0.5, 0) at intensity 2 is sent as (2, 1, 0).
        write(out, light->color * light->intensity);
        write(out, extra);
    }
    lightBuffer->write(lightRecords.data(), lightRecords.size() * sizeof(float));
}

void DeferredScene::renderGeometry(Device& device) {
    invViewport[0] = 1.0f / float(gbuffer->width);
    invViewport[1] = 1.0f / float(gbuffer->height);
    device.bindFramebuffer(gbuffer);
    stateSet->device = &device;
    stateSet->reset();
    // The state goes first so that the clears below are not masked by what an earlier pass left
    // (colour or depth writes off, scissor on).
    device.applyBlendState(geometryBlend());
    device.applyDepthStencilState(geometryDepthStencil());
    device.applyRasterizerState(geometryRasterizer());
    device.clearColour(0, gbufferClearDiffuse);
    device.clearColour(1, gbufferClearNormal);
    device.clearDepthStencil(1.0f, 0);
    scene->render(activeCamera().viewMatrix, stateSet, 0);
}

void DeferredScene::bindLightProgram(Device& device, int32_t index) {
    // Bound before the glUniform calls, because they write to whichever program is current. A
    // negative location marks a uniform the program does not have, and is skipped.
    device.bindProgram(lightPrograms[size_t(index)]);
    const ScreenUniforms& uniforms = lightUniforms[index];
    if (uniforms.viewport >= 0) glUniform2f(uniforms.viewport, invViewport[0], invViewport[1]);
    if (uniforms.projCoeffs >= 0) glUniform1fv(uniforms.projCoeffs, 5, projCoeffs);
    if (uniforms.xAxis >= 0) glUniform3f(uniforms.xAxis, 1.0f, 0.0f, 0.0f);
    if (uniforms.yAxis >= 0) glUniform3f(uniforms.yAxis, 0.0f, 1.0f, 0.0f);
    device.bindSamplerSet(lightSamplers[size_t(index)]);
    device.bindVertexArray(lightArrays[size_t(index)]);
}

void DeferredScene::drawPoints(int32_t first, int32_t count) {
    if (count > 0) glDrawArrays(GL_POINTS, first, count);
}

void DeferredScene::renderLights(Device& device, float beat) {
    invViewport[0] = 1.0f / float(lightAccumulation->width);
    invViewport[1] = 1.0f / float(lightAccumulation->height);
    device.bindFramebuffer(lightAccumulation);
    device.applyBlendState(lightBlend());
    device.applyDepthStencilState(lightDepthStencil());
    device.applyRasterizerState(lightRasterizer());
    device.clearColour(0, clearColour);

    const Matrix4& view = activeCamera().viewMatrix;
    for (int32_t t = 0; t < LightTypeCount; ++t) {
        int32_t first = lightStart[t];
        int32_t count = lightStart[t + 1] - first;
        if (count <= 0) continue;
        PassScope timed(RenderPass(int32_t(RenderPass::LightType0) + t));
        bindLightProgram(device, t);
        const Program& program = *lightPrograms[size_t(t)];
        if (t == LightType::Cube) {
            bool hasCubemap = program.findSampler("cubemap") != nullptr;
            device.applyDepthStencilState(cubeLightDepthStencil());
            // Drawn one at a time, as each light needs its own matrix, and perhaps its own
            // texture, set between the draws. Types without such needs go in a single call.
            for (int32_t i = first; i < first + count; ++i) {
                auto* light = static_cast<CubeLight*>(lights[size_t(i)]);
                // The inverse takes a view-space point into the light's own space, in which a cube
                // map can be looked up by direction.
                device.setMatrix(StandardMatrix::Texture, (view * light->transform.worldMatrix).inverse());
                if (hasCubemap && light->cubeTexture) device.bindTexture("cubemap", light->cubeTexture);
                drawPoints(i, 1);
            }
            // Put back for the types that follow, which draw without a depth test.
            device.applyDepthStencilState(lightDepthStencil());
        } else if (t == LightType::Projective) {
            bool hasProjector = program.findSampler("proj_tex") != nullptr;
            for (int32_t i = first; i < first + count; ++i) {
                auto* light = static_cast<ProjectiveLight*>(lights[size_t(i)]);
                // The projector is a 2-D image. A light given a cube map (the scene files' type-6
                // lights) cannot show it and keeps the image already on the unit, as it always has.
                if (hasProjector && light->texture && light->texture->target() == GL_TEXTURE_2D)
                    device.bindTexture("proj_tex", light->texture);
                device.setMatrix(StandardMatrix::Texture, light->textureMatrix);
                drawPoints(i, 1);
            }
        } else {
            drawPoints(first, count);
        }
        device.bindVertexArray(nullptr);
    }

    if (drawLightParticles) {
        PassScope timed(RenderPass::LightParticles);
        bindLightProgram(device, LightParticleProgram);
        const ScreenUniforms& uniforms = lightUniforms[LightParticleProgram];
        if (uniforms.value >= 0) glUniform1f(uniforms.value, radiusScale);
        // The particles reuse the point and cube lights' vertices from the same buffer, through
        // the last program's vertex array. A type with no lights gives a count of 0, which
        // drawPoints skips.
        drawPoints(lightStart[LightType::Point], lightStart[LightType::Point + 1] - lightStart[LightType::Point]);
        drawPoints(lightStart[LightType::Cube], lightStart[LightType::Cube + 1] - lightStart[LightType::Cube]);
        device.bindVertexArray(nullptr);
    }

    PassScope timed(RenderPass::AfterLights);
    renderAfterLights(device, view, beat);
}

}  // namespace selvara
