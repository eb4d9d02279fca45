/*
 * Builds the part's scene graph and particle trails once at load, then draws it from the beat by
 * way of a second clock. createScene checks the mesh and the item layout before the trails are
 * filled, since fillTrail reads the channels without testing them. update places the scene at the
 * converted time, and render converts the same beat again, so the two agree without a stored time.
 * The scene is drawn first, the blur matrices follow, and the composite comes last.
 */
#include "demo/parts/LightShow.h"

#include "demo/parts/AddLightNodeOp.h"
#include "demo/parts/PartHelpers.h"
#include "effects/TrailSpacing.h"
#include "engine/core/LoadReport.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Model.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateNodes.h"
#include "render/MotionBlurEngine.h"
#include "render/Uniforms.h"

using namespace greyfern;

namespace selvara {

namespace {

constexpr const char* VirusMeshName = "virus-1.rmsh";
constexpr int32_t ShellRangeIndex = 1;
constexpr float TrailSize = 0.2f;
// The trail program fades a spark by 1/e over 1 / TrailFade beats after its moment.
constexpr float TrailFade = 0.125f;
// The terrain program's five parameter vectors, in the data file's order.
constexpr const char* TerrainParamNames[5] = {"grassParams", "dirtParams", "rockParams", "snowParams", "mapStrength"};

float evaluate(const Ref<Envelope>& envelope, float time, float missing) {
    return envelope ? envelope->evaluate(time) : missing;
}

}  // namespace

LightShow::LightShow() : PartScene(PartId::LightShow, LightShowData::Layout) {
    drawLightParticles = true;
    radiusScale = 0.1f;
    clearColour[0] = clearColour[1] = clearColour[2] = 0.0f;
    clearColour[3] = 1.0f;
}

LightShow::~LightShow() = default;

// The offset is added before the scaling, so it is stretched as well. With offset 2, scale 0.5 and
// beat 444 the result is (2 + 444 - 434) * 0.5 + 434 = 440. With offset 0 and scale 1 it is the
// beat itself.
float LightShow::sceneTime(float offset, float scale, float beat) {
    return (offset + beat - ClockOrigin) * scale + ClockOrigin;
}

float LightShow::sceneTime(float beat) const {
    return sceneTime(evaluate(timeOffsetEnvelope, beat, 0.0f), evaluate(timeScaleEnvelope, beat, 1.0f), beat);
}

// Returns the first mismatch found, taking the items in order. The count is tested first because
// the loop indexes the items: one leading item and twelve viruses make at least 13. Layers count
// from 1, so a mesh of two ranges accepts layers 1 and 2.
std::string LightShow::virusLayoutProblem(const std::vector<SceneItem>& items, int32_t meshRanges) {
    if (int32_t(items.size()) < FirstVirusItem + VirusCount)
        return "holds " + std::to_string(items.size()) + " items; items 1 to 12 must be the viruses";
    for (int32_t k = FirstVirusItem; k < FirstVirusItem + VirusCount; ++k) {
        const SceneItem& item = items[size_t(k)];
        const std::string which = "item " + std::to_string(k);
        if (item.kind != SceneItemKind::ObjectLayer) return which + " is not an object layer";
        if (item.layer < 1 || item.layer > meshRanges) return which + " names a layer the virus mesh does not have";
        if (item.parentIndex != -1) return which + " has a parent";
        if (!item.channels[0] || !item.channels[1] || !item.channels[2])
            return which + " lacks a position channel";
        // The key count is tested before the first and last keys are dereferenced. Two keys at the
        // same time are refused too, because fillTrail would then put every record of the trail at
        // one moment.
        const Envelope& x = *item.channels[0];
        if (x.keyCount() < 2 || !(x.firstKey()->time < x.lastKey()->time))
            return which + " does not move: its x channel needs keys at two times";
    }
    return {};
}

// The x channel's first and last keys set the time span for all three channels, whatever keys y
// and z have. Records are evenly spaced in time, not in distance: with t0 = 440, t1 = 491 and 256
// records the step is 51 / 255 = 0.2, so record 5 holds t = 441.
void LightShow::fillTrail(std::span<ParticleRecord> trail, const SceneItem& item) {
    const float t0 = item.channels[0]->firstKey()->time;
    const float t1 = item.channels[0]->lastKey()->time;
    // Dividing by the size minus one puts the last record at t1. A trail of one record divides by
    // 1 instead of 0 and holds t0.
    const float last = float(trail.size() > 1 ? trail.size() - 1 : 1);
    for (size_t i = 0; i < trail.size(); ++i) {
        const float t = t0 + (float(i) / last) * (t1 - t0);
        float* v = trail[i].values;
        v[0] = item.channels[0]->evaluate(t);
        v[1] = item.channels[1]->evaluate(t);
        v[2] = item.channels[2]->evaluate(t);
        for (int32_t k = 3; k < 9; ++k) v[k] = 0.0f;
        v[9] = TrailSize;
        v[10] = t;
        v[11] = TrailFade;
    }
}

Ref<Scene> LightShow::createScene() {
    if (!openPart()) return nullptr;
    virusMesh = MeshRegistry::get(VirusMeshName);
    if (!virusMesh || virusMesh->rangeCount() <= ShellRangeIndex) {
        LoadReport::problem(VirusMeshName, "needs a body and a shell range");
        return nullptr;
    }
    const std::string problem = virusLayoutProblem(sceneReader().sceneItems(), virusMesh->rangeCount());
    if (!problem.empty()) {
        LoadReport::problem(sceneFile, problem);
        return nullptr;
    }
    readData();

    skyDome = new SkyDome;
    if (!skyDome->init()) return nullptr;

    Ref<Node> root = createRoot();
    if (!createCameras(root) || !createLights(root)) return nullptr;
    Ref<Node> virusRoot;
    // buildTree sets virusRoot and buildViruses hangs the objects under it. The || stops at the
    // first failure, so buildViruses does not run when buildTree has failed.
    if (!buildTree(root, virusRoot) || !buildViruses(virusRoot)) return nullptr;
    if (!buildShells() || !buildTrails()) return nullptr;
    return closePart(root);
}

// Row g of terrainParams takes float group g, and render uploads row g under name g, so the
// TerrainParams order, the five rows and TerrainParamNames must stay in step.
void LightShow::readData() {
    timeOffsetEnvelope = envelope(LightShowData::TimeOffset);
    timeScaleEnvelope = envelope(LightShowData::TimeScale);
    for (int32_t g = 0; g < TerrainParams::Count; ++g)
        for (int32_t i = 0; i < 4; ++i) terrainParams[g][i] = floatGroup(g)[i];
}

// root -> "terrain/terrain" -> its textures -> the terrain mesh -> its first range; beside it
// "deferred/geometry" -> white -> the virus mesh, under which the viruses hang.
bool LightShow::buildTree(const Ref<Node>& root, Ref<Node>& virusRoot) {
    terrainProgram = requireProgram("terrain/terrain");
    Ref<Program> geometryProgram = requireProgram("deferred/geometry");
    const Ref<Mesh> terrain = requireMesh("terrain-1.rmsh");
    if (!terrainProgram || !geometryProgram || !terrain) return false;

    Ref<Node> terrainNode(new ProgramNode(terrainProgram));
    interpose(root, terrainNode);
    Ref<Node> terrainSamplers(new SamplerSetNode(buildTerrainSamplerSet(terrainProgram)));
    interpose(terrainNode, terrainSamplers);
    Ref<Node> terrainModel(new VAOModel(createVertexArray(terrainProgram, terrain)));
    interpose(terrainSamplers, terrainModel);
    interpose(terrainModel, Ref<Node>(new SubModel(terrain->ranges.front())));

    Ref<Node> virusNode(new ProgramNode(geometryProgram));
    insertSibling(terrainNode, virusNode, false);
    Ref<Node> virusSamplers(
        new SamplerSetNode(buildSamplerSet(geometryProgram, {{"white.png", "diffuse"}, {"white.png", "specular"}})));
    interpose(virusNode, virusSamplers);
    virusRoot = new VAOModel(createVertexArray(geometryProgram, virusMesh));
    interpose(virusSamplers, virusRoot);
    // The terrain is drawn last: what stands on it has filled the depth buffer by then, and the
    // terrain's costly shading is skipped where it is hidden.
    moveBehindSiblings(terrainNode);
    return true;
}

// Mask 0 keeps the viruses out of every masked drawing pass; each carries its own cube light.
bool LightShow::buildViruses(const Ref<Node>& virusRoot) {
    AddLightNodeOp addLight;
    if (!sceneReader().createObjects(virusRoot, virusMesh, FirstVirusItem, FirstVirusItem + VirusCount, 0u,
                                     &addLight)) {
        LoadReport::problem(sceneFile, "items 1 to 12 cannot be built as viruses");
        return false;
    }
    // Emptied first, so that building the scene again does not keep the nodes of the previous one.
    virusNodes.clear();
    virusNodes.reserve(16);
    for (Node* node = virusRoot->firstChild.get(); node; node = node->nextSibling.get()) virusNodes.emplace_back(node);
    return true;
}

bool LightShow::buildShells() { return shells.init(size_t(ShellRangeIndex)); }

// Virus k owns records k * 256 to k * 256 + 255 and takes its path from item k + 1: virus 3 fills
// 768 to 1023 from item 4. The records are written and uploaded here, at load; update does not
// touch them, and drawing passes only the time and the spacing.
bool LightShow::buildTrails() {
    particleSystem = new ParticleSystem;
    if (!particleSystem->create(ParticleCount)) return false;
    const std::vector<SceneItem>& items = sceneReader().sceneItems();
    std::span<ParticleRecord> records(particleSystem->particles);
    for (int32_t k = 0; k < VirusCount; ++k)
        fillTrail(records.subspan(size_t(k) * TrailLength, TrailLength), items[size_t(FirstVirusItem + k)]);
    particleSystem->upload();
    // Computed from the filled records, so it has to follow the loop above.
    sparkSpacing = trailSpacing(particleSystem->particles, size_t(TrailLength));
    Ref<Program> program = requireProgram("terrain/particle");
    if (!program) return false;
    Ref<SamplerSet> samplers =
        buildSamplerSet(program, {{"pointlight.png", "particle"}, {"normal_depth", "normal_depth"}});
    if (!addTrailRecords(*samplers, *program, particleSystem->particles, Streaks::Off)) return false;
    return particlePass.init(program, particleSystem->buffer, samplers, ParticleCount, "spacing");
}

void LightShow::update(float beat, float frameTime) {
    DeferredScene::update(sceneTime(beat), frameTime);
    chooseCamera(beat);
}

void LightShow::render(Device& device, float beat, float frameTime) {
    const float time = sceneTime(beat);
    camera = currentCamera;

    // The geometry pass draws the terrain with these; the program keeps them.
    device.bindProgram(terrainProgram);
    for (int32_t g = 0; g < TerrainParams::Count; ++g) setUniform4(*terrainProgram, TerrainParamNames[g], terrainParams[g]);
    device.unbindProgram();

    clearColour[0] = clearColour[1] = clearColour[2] = 0.0f;
    clearColour[3] = 1.0f;
    DeferredScene::render(device, time, frameTime);
    // Has to follow the scene's drawing, because it moves the camera, and precede the composite,
    // whose motion blur holds the matrices it sets.
    setMotionBlur(time);
    renderComposite(device, beat);
}

// The camera is left at the earlier time; the next update puts it back before it is used.
void LightShow::setMotionBlur(float time) {
    // Computed before the camera moves, since both factors are read from the camera again after
    // its update. The inverse takes a clip-space position of this frame back to the world, and the
    // previous matrix takes that into the earlier view. The interval is on the scene clock: at a
    // constant offset and a scale of 0.5 it spans 1/15 beat of the music.
    const Matrix4 current = currentCamera->projectionMatrix * currentCamera->viewMatrix;
    currentCamera->update(time - MotionBlurInterval);
    MotionBlurEngine& blur = composite->motionBlur();
    blur.currentMatrix = current.inverse();
    blur.previousMatrix = currentCamera->projectionMatrix * currentCamera->viewMatrix;
}

// The time comes in on the scene clock, as render converted it before calling the base class;
// passing it through sceneTime again would put the sparks out of step with the viruses.
void LightShow::renderAfterLights(Device& device, const Matrix4& view, float time) {
    skyDome->render(device, view, invViewport);
    // A virus its controllers have switched off has no shell either; its trail stays.
    shells.draw(device, view, virusNodes, invViewport, projCoeffs);

    if (effects().on(Effect::Trails)) {
        SpritePass::Frame frame = spriteFrame(view, time);
        frame.value = sparkSpacing;
        particlePass.draw(device, frame);
    }
}

}  // namespace selvara
