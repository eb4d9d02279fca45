#include "demo/parts/Intro.h"

#include <algorithm>
#include <cmath>

#include "demo/parts/PartHelpers.h"
#include "demo/parts/PartRandom.h"
#include "effects/Road.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/RenderState.h"
#include "engine/gpu/Texture.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Model.h"
#include "engine/scene/StateNodes.h"
#include "render/Uniforms.h"

using namespace greyfern;

namespace selvara {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float GaussianSpread = 0.01f;

// The Intro's own slots of a particle record besides the shared position and size: where a splat
// leaves from and lands, the weight ("intro/splatting" reads it as its flight, TANGENT.y) and the
// phase (a cloud particle's index / 2048, a splat's landing progress).
constexpr int32_t SplatStartSlot = ParticleSlot::Normal;
constexpr int32_t SplatLandingSlot = ParticleSlot::Color;
constexpr int32_t WeightSlot = ParticleSlot::Tangent + 1;
constexpr int32_t PhaseSlot = ParticleSlot::Tangent + 2;

struct RoadRecipe {
    const char* directions;
    float halfWidth;
    const char* meshName;
};

const RoadRecipe roads[2] = {
    {"uluCluuCluldldCdrrdCdrrdrrCruuuruCrur", 0.1f, "intro_road_1"},
    {"rrdCdlCdllullCluuurrCrurruurddCdrrrrr", 0.05f, "intro_road_2"},
};

Vector3 floats(const ParticleRecord& record, int32_t first) {
    return Vector3(record.values[first], record.values[first + 1], record.values[first + 2]);
}

void setFloats(ParticleRecord& record, int32_t first, const Vector3& v) {
    record.values[first] = v.x;
    record.values[first + 1] = v.y;
    record.values[first + 2] = v.z;
}

// A copy of a path channel with every key time at or after 0 multiplied by scale, so that a path
// starting at 0 runs over [0, 1]; a missing channel stays missing (it evaluates as 0).
Ref<Envelope> rescaled(const Ref<Envelope>& source, float scale) {
    if (!source) return nullptr;
    Ref<Envelope> copy(new Envelope);
    copy->tag = source->tag;
    copy->preBehavior = source->preBehavior;
    copy->postBehavior = source->postBehavior;
    // Times are scaled, not shifted: with scale 0.25 a key at 4 moves to 1 and one at -1 stays.
    // The keys are copied, so the scene item keeps its own.
    for (EnvelopeKey key : source->allKeys()) {
        if (key.time >= 0.0f) key.time *= scale;
        copy->addKey(key);
    }
    return copy;
}

float evaluate(const Ref<Envelope>& envelope, float t) { return envelope ? envelope->evaluate(t) : 0.0f; }

// Additive sprites into the lit image's first draw buffer.
BlendState spriteBlend(BlendFactor source) {
    BlendState state;
    state.enabled = true;
    state.equation = BlendEquation::Add;
    // Colour and alpha blend alike: with SrcAlpha a sprite of 0.8 at alpha 0.5 adds 0.4 to what is
    // there, with One it adds the full 0.8.
    state.srcColor = state.srcAlpha = source;
    state.dstColor = state.dstAlpha = BlendFactor::One;
    state.bufferBlendMask = 1;
    return state;
}

// The light passes' own state, which the cloud's light and cores keep.
DepthStencilState untestedDepth() {
    DepthStencilState state;
    state.depthTest = false;
    state.depthWrite = false;
    return state;
}

DepthStencilState boxDepth(CompareFunction function) {
    DepthStencilState state;
    state.depthTest = true;
    state.depthWrite = true;
    state.depthClamp = false;
    state.depthFunction = function;
    state.stencilTest = false;
    return state;
}

}  // namespace

Intro::Intro() : PartScene(PartId::Intro, IntroData::Layout) {
    clearColour[0] = clearColour[1] = clearColour[2] = clearColour[3] = 0.0f;
}

Intro::~Intro() = default;

// The position stays zero here; runCloudMorph fills it in. The size runs from 0.2 for a draw of 0
// to 0.28 for a draw of 1, and particle 512 gets phase 0.25.
void Intro::initCloudParticle(ParticleRecord& record, int32_t index, PartRandom& random) {
    for (int32_t i = 0; i < ParticleSlot::Tangent; ++i) record.values[i] = 0.0f;
    record.values[ParticleSlot::Size] = (random.uniform() * 0.02f + 0.05f) * 4.0f;
    record.values[WeightSlot] = 1.0f;
    record.values[PhaseSlot] = float(index) * 0.00048828125f;
}

// Records start, landing and phase so that animateSplats can work out the position afresh from
// progress alone.
void Intro::initSplat(ParticleRecord& record, PartRandom& random) {
    // Draws are named one by one because C++ does not fix the order in which constructor arguments
    // are evaluated; inlined, they could come out swapped.
    float u1 = random.uniform();
    float u2 = random.uniform();
    float u3 = random.uniform();
    float u4 = random.uniform();
    float u5 = random.uniform();
    Vector3 start(6.0f * u1, 4.0f * u2, 5.0f * u3 - 16.0f);
    setFloats(record, ParticleSlot::Position, start);
    setFloats(record, SplatStartSlot, start);
    setFloats(record, SplatLandingSlot, splatLanding(start));
    record.values[ParticleSlot::Size] = (u4 * 0.3f + 0.8f) * 0.25f;
    record.values[WeightSlot] = 1.0f;
    // The progress at which the splat has landed: a draw of 0 gives 2.5, a draw of 1 gives 5.
    record.values[PhaseSlot] = (u5 * 0.5f + 0.5f) * 5.0f;
}

Vector3 Intro::splatLanding(const Vector3& start) {
    // The plane n.p + offset = 0 with n = (0, 0, -1).
    const Vector3 normal(0.0f, 0.0f, -1.0f);
    // The direction runs straight along z, towards the start's mirror image in the plane z = 0.
    // Solving for t cancels the start's z, so the splat lands at its own x and y with z equal to
    // SplatPlaneOffset.
    const Vector3 direction = Vector3(start.x, start.y, -start.z) - start;
    float along = normal.dot(direction);
    // A start with z = 0 is its own mirror image and has no direction to divide by.
    if (along == 0.0f) return start;
    float t = -(normal.dot(start) + SplatPlaneOffset) / along;
    return start + direction * t;
}

void Intro::animateSplats(std::span<ParticleRecord> splats, float progress) {
    for (ParticleRecord& splat : splats) {
        // Weight is the share of the flight still ahead. It falls from 1 to 0 over the four units
        // of progress that end at the phase: for phase 2.5 the flight starts at -1.5, and at
        // progress 1.5 the weight is 0.25, three quarters of the way.
        float weight = std::clamp((splat.values[PhaseSlot] - progress) * 0.25f, 0.0f, 1.0f);
        splat.values[WeightSlot] = weight;
        Vector3 start = floats(splat, SplatStartSlot);
        setFloats(splat, ParticleSlot::Position, start + (floats(splat, SplatLandingSlot) - start) * (1.0f - weight));
    }
}

// Blends the two targets on either side of morph: 2.25 puts each particle a quarter of the way
// from target 2 to target 3. The last target's successor is target 0.
void Intro::morphCloud(std::span<ParticleRecord> cloud, const std::vector<std::vector<Vector3>>& targets, float morph) {
    const auto count = uint32_t(targets.size());
    if (count == 0) return;
    float base = std::floor(morph);
    float fraction = std::clamp(morph - base, 0.0f, 1.0f);
    // The path number wraps as an unsigned 32-bit count; bounded first so the conversion is defined.
    auto whole = uint32_t(int64_t(std::clamp(base, -2147483648.0f, 2147483520.0f)));
    uint32_t i0 = whole % count;
    uint32_t i1 = (i0 + 1) % count;
    const std::vector<Vector3>& from = targets[i0];
    const std::vector<Vector3>& to = targets[i1];
    // Cut to the shortest list; particles beyond it keep their positions.
    size_t n = std::min({cloud.size(), from.size(), to.size()});
    for (size_t p = 0; p < n; ++p) setFloats(cloud[p], ParticleSlot::Position, from[p] + (to[p] - from[p]) * fraction);
}

// Without a morph envelope the cloud stays on target 0. The upload is what brings the new
// positions to the sprites and the boxes.
void Intro::runCloudMorph(float beat) {
    morphCloud(particleSystem->particles, morphTargets, morphEnvelope ? morphEnvelope->evaluate(beat) : 0.0f);
    particleSystem->upload();
}

Ref<Scene> Intro::createScene() {
    if (!openPart()) return nullptr;
    const std::vector<SceneItem>& items = sceneReader().sceneItems();
    // The five motion paths lead the file; without them there is nothing to morph between.
    if (int32_t(items.size()) < MorphPathCount) {
        fail(sceneFile, "holds " + std::to_string(items.size()) + " items, fewer than the five motion paths");
        return nullptr;
    }
    morphEnvelope = envelope(IntroData::Morph);
    splatEnvelope = envelope(IntroData::Splat);
    splatRadiusEnvelope = envelope(IntroData::SplatRadius);
    particleIntensityEnvelope = envelope(IntroData::ParticleIntensity);
    extrudeEnvelope = envelope(IntroData::Extrude);
    gradientEnvelope = envelope(IntroData::Gradient);

    buildCloud();
    buildSplats();
    if (!particlePass.program || !splatPass.program) return nullptr;
    buildMorphTargets(items);
    runCloudMorph(0.0f);

    Ref<Node> root = createRoot();
    if (!createCameras(root)) return nullptr;
    createLights(root);
    if (!buildSceneGraph(root)) return nullptr;
    return closePart(root);
}

void Intro::buildCloud() {
    particleSystem = new ParticleSystem;
    particleSystem->create(CloudCount);
    PartRandom random(1);
    for (int32_t i = 0; i < CloudCount; ++i) initCloudParticle(particleSystem->particles[size_t(i)], i, random);
    particleSystem->upload();
    Ref<TextureBuffer> coordinates(new TextureBuffer);
    coordinates->create(particleSystem->buffer);
    if (!TextureRegistry::contains("introParticles")) TextureRegistry::add("introParticles", coordinates);
    Ref<Program> program = requireProgram("intro/particle");
    Ref<Texture2D> target = refCast<Texture2D>(TextureRegistry::get("light_accumulation"));
    if (!program || !target) return;
    frameHeight = target->height;
    if (!cloudLights.init(ProgramRegistry::get("intro/cloud_light"), TextureRegistry::get("normal_depth"), target->width,
                          target->height, CloudLightCount))
        return;
    particlePass.init(program, particleSystem->buffer,
                      buildSamplerSet(program, {{"pointlight.png", "particle"}, {"normal_depth", "normal_depth"}}),
                      CloudLightCount, "intensity");
}

void Intro::buildSplats() {
    splatSystem = new ParticleSystem;
    splatSystem->create(SplatCount);
    PartRandom random(1);
    for (ParticleRecord& splat : splatSystem->particles) initSplat(splat, random);
    splatSystem->upload();
    Ref<Program> program = requireProgram("intro/splatting");
    if (!program) return;
    splatPass.init(program, splatSystem->buffer,
                   buildSamplerSet(program, {{"circle2.png", "particle"},
                                             {"splatting.jpg", "splat"},
                                             {"normal_depth", "normal_depth"}}),
                   SplatCount, "global_radius");
}

// The motion paths, then a copy of the first so that the morph closes its loop. The splats land along
// the first path, where the cloud will appear.
void Intro::buildMorphTargets(const std::vector<SceneItem>& items) {
    PartRandom random(1);
    morphTargets.clear();
    for (int32_t k = 0; k < MorphPathCount; ++k) {
        const SceneItem& item = items[size_t(k)];
        float duration = 0.0f;
        if (item.channels[0] && item.channels[0]->keyCount() > 0)
            duration = item.channels[0]->lastKey()->time - item.channels[0]->firstKey()->time;
        // A path of one key (or none) has no length to normalise; it stays a point.
        float scale = duration > 0.0f ? 1.0f / duration : 1.0f;
        // A path from 0 to 4 gets scale 0.25, so t = 0.5 below reads what the file has at time 2.
        Ref<Envelope> x = rescaled(item.channels[0], scale);
        Ref<Envelope> y = rescaled(item.channels[1], scale);
        Ref<Envelope> z = rescaled(item.channels[2], scale);

        std::vector<Vector3>& points = morphTargets.emplace_back();
        points.reserve(CloudCount);
        // The same draws for each path give particle i the same offset on all of them, so a morph
        // carries the scatter along unchanged.
        random.restart(1);
        for (int32_t i = 0; i < CloudCount; ++i) {
            // Dividing by CloudCount - 1 puts the first particle at the path's start and the last
            // at its end.
            float t = float(i) / float(CloudCount - 1);
            Vector3 p;
            p.x = evaluate(x, t) + random.gaussian(GaussianSpread);
            p.y = evaluate(y, t) + random.gaussian(GaussianSpread);
            p.z = evaluate(z, t) + random.gaussian(GaussianSpread);
            points.push_back(p);
        }
        if (k != 0) continue;
        for (int32_t j = 0; j < SplatCount; ++j) {
            float t = float(j) / float(SplatCount - 1);
            float px = evaluate(x, t), py = evaluate(y, t);
            // x and y of start and landing both become the path's, without scatter, so the splat
            // flies along z only. Its z values, size and phase stay as initSplat drew them.
            ParticleRecord& splat = splatSystem->particles[size_t(j)];
            splat.values[ParticleSlot::Position] = px;
            splat.values[ParticleSlot::Position + 1] = py;
            setFloats(splat, SplatStartSlot, Vector3(px, py, splat.values[ParticleSlot::Position + 2]));
            splat.values[SplatLandingSlot] = px;
            splat.values[SplatLandingSlot + 1] = py;
        }
    }
    // With the copy last, the step from the last target back to target 0 joins two equal shapes:
    // there the cloud stands still for one unit of morph.
    morphTargets.push_back(morphTargets.front());
}

// A box draw: "box_order" takes its records from `list`.
Ref<InstancedSubModel> Intro::addBoxDraw(const Ref<Node>& parent, const Ref<Program>& boxProgram, const Ref<Mesh>& box,
                                         const InstanceList& list, BoxMaterial material) {
    const bool metal = material != BoxMaterial::Brick;
    Ref<SamplerSetNode> samplers(new SamplerSetNode(
        buildListedSamplerSet(boxProgram,
                              {{metal ? "metal2-diff.jpg" : "brick03.jpg", "diffuse"},
                               {metal ? "metal2-spec.jpg" : "floor-spec.jpg", "specular"},
                               {metal ? "metal2-dot3.jpg" : "floor-dot3.jpg", "bump"},
                               {"introParticles", "box_coords"}},
                              list.texture, "box_order")));
    addChild(parent, samplers);
    Ref<DepthStencilStateNode> depth(
        new DepthStencilStateNode(boxDepth(metal ? CompareFunction::Greater : CompareFunction::LessEqual)));
    addChild(samplers, depth);
    const size_t range = material == BoxMaterial::FarMetal ? 2 : metal ? 1 : 0;
    Ref<InstancedSubModel> draw(new InstancedSubModel(box->ranges[range], BoxCount));
    addChild(depth, draw);
    return draw;
}

bool Intro::buildSceneGraph(const Ref<Node>& root) {
    Ref<Program> boxProgram = ProgramRegistry::get("intro/box");
    const Ref<Mesh>& box = MeshRegistry::get("box-1.rmsh");
    if (!boxProgram || !box || box->ranges.size() < 3) return false;
    // Only the boxes the camera can see are drawn: each draw takes the records its "box_order" lists.
    if (!visibleBoxes.create(BoxCount) || !metalBoxes.reserve(BoxCount) || !nearMetalBoxes.create(BoxCount) ||
        !farMetalBoxes.create(BoxCount))
        return false;

    // The brick boxes again, ahead of everything, for the frames that draw no metal box (see render).
    Ref<ProgramNode> earlyBoxNode(new ProgramNode(boxProgram));
    addChild(root, earlyBoxNode);
    Ref<VAOModel> earlyBoxModel(new VAOModel(createVertexArray(boxProgram, box->vertexBuffer, box->indexBuffer)));
    addChild(earlyBoxNode, earlyBoxModel);
    earlyBrickDraw = addBoxDraw(earlyBoxModel, boxProgram, box, visibleBoxes, BoxMaterial::Brick);

    // The wall.
    Ref<Program> wallProgram = ProgramRegistry::get("deferred/geometry_dot3");
    const Ref<Mesh>& wall = MeshRegistry::get("wall-1.rmsh");
    if (!wallProgram || !wall || wall->ranges.empty()) return false;
    Ref<ProgramNode> wallNode(new ProgramNode(wallProgram));
    addChild(root, wallNode);
    Ref<SamplerSetNode> wallSamplers(new SamplerSetNode(buildSamplerSet(wallProgram, {{"metal-detail.jpg", "detail"},
                                                                                      {"metal2-diff.jpg", "diffuse"},
                                                                                      {"metal2-spec.jpg", "specular"},
                                                                                      {"metal2-dot3.jpg", "bump"}})));
    addChild(wallNode, wallSamplers);
    Ref<VAOModel> wallModel(new VAOModel(createVertexArray(wallProgram, wall->vertexBuffer, wall->indexBuffer)));
    addChild(wallSamplers, wallModel);
    Ref<SubModel> wallDrawable(new SubModel(wall->ranges[0]));
    wallDrawable->transform.mode = TransformMode::Position;
    wallDrawable->transform.position = Vector3(0.0f, 0.0f, 0.25f);
    addChild(wallModel, wallDrawable);

    // The two roads, each drawn twice, turned into the wall's plane.
    linesProgram = ProgramRegistry::get("intro/lines");
    if (!linesProgram) return false;
    Ref<ProgramNode> linesNode(new ProgramNode(linesProgram));
    linesNode->transform.mode = TransformMode::Position | TransformMode::Rotation;
    linesNode->transform.position = Vector3(0.0f, 1.0f, -0.3f);
    linesNode->transform.rotation = Vector3(0.0f, -Pi / 2.0f, 0.0f);
    addChild(root, linesNode);
    Ref<SamplerSetNode> linesSamplers(new SamplerSetNode(buildSamplerSet(
        linesProgram, {{"noise.png", "gradient"}, {"black.png", "diffuse"}, {"black.png", "specular"}})));
    addChild(linesNode, linesSamplers);
    for (int32_t r = 0; r < 2; ++r) {
        Ref<Road> road(new Road);
        road->directions = roads[r].directions;
        road->step = 1.0f;
        road->halfWidth = roads[r].halfWidth;
        Ref<Mesh> mesh = road->build();
        if (!mesh) return false;
        MeshRegistry::add(roads[r].meshName, mesh);
        Ref<VAOModel> model(new VAOModel(createVertexArray(linesProgram, mesh->vertexBuffer, nullptr)));
        addChild(linesSamplers, model);
        Ref<ArrayModel> straight(new ArrayModel(mesh->ranges[0]));
        addChild(model, straight);
        Ref<ArrayModel> turned(new ArrayModel(mesh->ranges[0]));
        turned->transform.mode = r == 0 ? TransformMode::Rotation : TransformMode::Position | TransformMode::Rotation;
        if (r == 1) turned->transform.position = Vector3(0.0f, 0.0f, 0.5f);
        turned->transform.rotation = Vector3(Pi, 0.0f, 0.0f);
        addChild(model, turned);
    }

    // The boxes, one per cloud particle: metal where they lie behind what is already drawn, brick in
    // front.
    Ref<ProgramNode> boxNode(new ProgramNode(boxProgram));
    addChild(root, boxNode);
    Ref<VAOModel> boxModel(new VAOModel(createVertexArray(boxProgram, box->vertexBuffer, box->indexBuffer)));
    addChild(boxNode, boxModel);
    // Each metal box keeps the farthest of its surfaces and what lies behind it: the near and far
    // draws give the same picture in either order.
    boxDraws[0] = addBoxDraw(boxModel, boxProgram, box, nearMetalBoxes, BoxMaterial::Metal);
    boxDraws[2] = addBoxDraw(boxModel, boxProgram, box, farMetalBoxes, BoxMaterial::FarMetal);
    boxDraws[1] = addBoxDraw(boxModel, boxProgram, box, visibleBoxes, BoxMaterial::Brick);
    return true;
}

// CloudBeat itself belongs to the cloud, here as in renderAfterLights; the two tests must agree,
// or a system would be drawn that was not updated.
void Intro::update(float beat, float frameTime) {
    if (beat < CloudBeat) {
        animateSplats(splatSystem->particles, splatEnvelope->evaluate(beat));
        splatSystem->upload();
    } else {
        runCloudMorph(beat);
    }
    PartScene::update(beat, frameTime);
}

void Intro::listVisibleBoxes(std::span<const ParticleRecord> cloud, const Frustum& frustum, InstanceList& list) {
    list.clear();
    const size_t count = std::min(cloud.size(), size_t(list.capacity()));
    // The cube's corners lie sqrt(3) of its half side from its centre, however it is turned.
    constexpr float CornerDistance = 1.7320508f;
    for (size_t i = 0; i < count; ++i) {
        const float* v = cloud[i].values;
        const Vector3 centre(v[ParticleSlot::Position], v[ParticleSlot::Position + 1], v[ParticleSlot::Position + 2]);
        if (frustum.intersectsSphere(centre, CornerDistance * std::fabs(v[ParticleSlot::Size])))
            list.push(int32_t(i));
    }
}

void Intro::listMetalBoxes(std::span<const ParticleRecord> cloud, const InstanceList& visible, float eyeZ,
                           InstanceList& metal) {
    metal.clear();
    const bool eyeInFront = eyeZ < WallFront;
    constexpr float CornerDistance = 1.7320508f;
    for (int32_t i = 0; i < visible.size(); ++i) {
        const int32_t record = visible.record(i);
        const float* v = cloud[size_t(record)].values;
        const bool inFront = v[ParticleSlot::Position + 2] + CornerDistance * std::fabs(v[ParticleSlot::Size]) < WallFront;
        if (!eyeInFront || !inFront) metal.push(record);
    }
}

void Intro::splitBoxesByWidth(std::span<const ParticleRecord> cloud, const InstanceList& boxes, const float viewRowZ[4],
                              float pixelsAtUnit, float farPixels, InstanceList& near, InstanceList& far) {
    near.clear();
    far.clear();
    for (int32_t i = 0; i < boxes.size(); ++i) {
        const int32_t record = boxes.record(i);
        const float* v = cloud[size_t(record)].values;
        const float depth = -(viewRowZ[0] * v[ParticleSlot::Position] + viewRowZ[1] * v[ParticleSlot::Position + 1] +
                              viewRowZ[2] * v[ParticleSlot::Position + 2] + viewRowZ[3]);
        // The side is twice the record's size; a box reaching the eye's plane is near.
        const float side = 2.0f * std::fabs(v[ParticleSlot::Size]);
        if (depth > side && side * pixelsAtUnit <= farPixels * depth)
            far.push(record);
        else
            near.push(record);
    }
}

void Intro::render(Device& device, float beat, float frameTime) {
    // The G-buffer pass draws the lines with these values; the program keeps them.
    device.bindProgram(linesProgram);
    setUniform(*linesProgram, "extrude_time", extrudeEnvelope->evaluate(beat));
    setUniform(*linesProgram, "gradient_time", gradientEnvelope->evaluate(beat));
    device.unbindProgram();

    camera = currentCamera;
    const Camera& eye = *currentCamera;
    const Frustum frustum =
        Frustum::fromClipMatrix(frameProjection(eye) * eye.viewMatrix * boxDraws[0]->transform.worldMatrix);
    const std::span<const ParticleRecord> cloud(particleSystem->particles);
    if (cullBoxes) {
        listVisibleBoxes(cloud, frustum, visibleBoxes);
        // Where the view matrix puts the eye (the camera's own transform; parents do not move it).
        listMetalBoxes(cloud, visibleBoxes, eye.viewMatrix.inverse().getTranslation().z, metalBoxes);
    } else {
        visibleBoxes.clear();
        metalBoxes.clear();
        for (int32_t i = 0; i < BoxCount; ++i) {
            visibleBoxes.push(i);
            metalBoxes.push(i);
        }
    }
    {
        const Matrix4 projection = frameProjection(eye);
        const Matrix4 boxToView = eye.viewMatrix * boxDraws[0]->transform.worldMatrix;
        const float viewRowZ[4] = {boxToView(2, 0), boxToView(2, 1), boxToView(2, 2), boxToView(2, 3)};
        // One unit at unit depth spans projection[1][1] / 2 of the frame's height.
        const float pixelsAtUnit = projection(1, 1) * 0.5f * float(frameHeight);
        splitBoxesByWidth(cloud, metalBoxes, viewRowZ, pixelsAtUnit, cullBoxes ? FarBoxPixels : -1.0f, nearMetalBoxes,
                          farMetalBoxes);
    }
    InstanceList* const lists[3] = {&nearMetalBoxes, &visibleBoxes, &farMetalBoxes};
    for (size_t v = 0; v < 3; ++v) {
        lists[v]->upload();
        boxDraws[v]->enabled = lists[v]->size() > 0;
        if (boxDraws[v]->enabled) boxDraws[v]->instanceCount = lists[v]->size();
    }
    // With no metal box to draw, every visible box lies wholly between the eye and everything the wall
    // and the lines draw: drawn before them, the bricks are the same nearest surface, and the depth
    // test turns away the wall's pixels behind them before they are shaded. A metal box passes its
    // test behind whatever is drawn before it, so with any metal box the bricks keep their place.
    const bool bricksFirst = cullBoxes && nearMetalBoxes.size() == 0 && farMetalBoxes.size() == 0;
    earlyBrickDraw->enabled = bricksFirst && boxDraws[1]->enabled;
    earlyBrickDraw->instanceCount = boxDraws[1]->instanceCount;
    if (bricksFirst) boxDraws[1]->enabled = false;
    clearColour[0] = clearColour[1] = clearColour[2] = 0.0f;
    clearColour[3] = clearAlpha(beat);
    DeferredScene::render(device, beat, frameTime);
    renderComposite(device, beat);
}

void Intro::renderAfterLights(Device& device, const Matrix4& view, float beat) {
    SpritePass::Frame frame = spriteFrame(view, beat);
    if (beat < CloudBeat) {
        // The world's X and Y axes in view space: the splats lie flat on the wall.
        frame.xAxis = Vector3(view(0, 0), view(1, 0), view(2, 0)).normalized();
        frame.yAxis = Vector3(view(0, 1), view(1, 1), view(2, 1)).normalized();
        // The shared value field carries the splats' radius here and the cloud's intensity below.
        frame.value = splatRadiusEnvelope->evaluate(beat);
        device.applyBlendState(spriteBlend(BlendFactor::SrcAlpha));
        splatPass.draw(device, frame);
    } else {
        frame.value = particleIntensityEnvelope->evaluate(beat);
        device.applyBlendState(spriteBlend(BlendFactor::One));
        // The lights over the surfaces they can reach, then the cores over anything behind them.
        device.applyDepthStencilState(untestedDepth());
        // Prepared from this frame's particles and matrices, so it must run before draw; the
        // lights and the cores share one intensity.
        cloudLights.prepare(std::span<const ParticleRecord>(particleSystem->particles), view,
                            activeCamera().projectionMatrix, frame.value);
        cloudLights.draw(device, frame);
        particlePass.draw(device, frame);
    }
}

}  // namespace selvara
