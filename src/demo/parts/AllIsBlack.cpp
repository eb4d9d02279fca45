/*
 * Builds a night landscape at load time and then draws it frame by frame. createScene reads one
 * animated path and hands it to the builders, so the virus, pipes, rails and light trail all
 * follow the same curve; the pipe meshes and the rails' texture must exist before the scene tree
 * is put together. In each frame, render sets the material values, lets the base class draw the
 * scene, then prepares and runs the composite. renderAfterLights adds the sky, the trail, the
 * glowing pipes and the words, whose nodes are the same ones the tree holds.
 */
#include "demo/parts/AllIsBlack.h"

#include <cmath>

#include "demo/parts/PartHelpers.h"
#include "effects/Pipe.h"
#include "effects/TrailSpacing.h"
#include "engine/animation/StartStopNodeOp.h"
#include "engine/core/LoadReport.h"
#include "engine/gpu/RenderState.h"
#include "engine/gpu/Texture.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Light.h"
#include "engine/scene/StateNodes.h"
#include "render/MotionBlurEngine.h"
#include "render/RadialBlurEngine.h"
#include "render/Uniforms.h"

using namespace greyfern;

namespace selvara {

namespace {

constexpr Lens AllIsBlackLens{45.0f, 1.0f, 512.0f};
// The motion blur compares the camera now with the camera this many beats ago.
constexpr float MotionBlurLag = 0.033333335f;
constexpr float PipeRadius = 0.3f;
constexpr const char* PipeNames[2] = {"AllIsBlack_pipe1", "AllIsBlack_pipe2"};
// Pipe 1 follows the long second stretch of the trail, pipe 2 the rails.
constexpr float PipeSpans[2][2] = {{382.0f, 430.0f}, {366.0f, 374.0f}};
constexpr int32_t PipeGlowLayers = 2;
constexpr const char* RailTextureName = "AllIsBlack_rails";
const Vector3 VirusLightColour(0.8f, 0.9f, 1.0f);
constexpr float VirusLightRange = 20.0f;
constexpr int32_t ReservedTextNodes = 32;

struct Window {
    float start, end;
};
constexpr Window RadialBlurWindows[2] = {{366.0f, 372.5f}, {394.0f, 401.0f}};
// Below this normalised depth the radial blur's centre would run off to infinity.
constexpr float MinBlurDepth = 1e-3f;

Vector3 pathAt(PipeFunctor& path, float t) {
    float radius = 0.0f;
    return path.evaluate(t, radius);
}

void store(float out[4], const Vector3& v, float w) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
}

// Unit length, or the vector unchanged when it has none (a path standing still).
Vector3 normalizedOrKept(const Vector3& v) {
    float length = v.length();
    // Without the length test a zero vector would turn into NaN, and since railFrames hands its up
    // axis from frame to frame, one NaN would reach all the frames after it.
    return length > 0.0f ? v * (1.0f / length) : v;
}

void setVector(float out[4], float x, float y, float z, float w) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// The words draw both sides: a word is seen from behind as the chase passes it.
RasterizerState textRasterizer() {
    RasterizerState state;
    state.pointSize = 1.0f;
    state.lineWidth = 1.0f;
    state.cullEnabled = false;
    state.frontFace = FaceWinding::CounterClockwise;
    state.cullMode = CullMode::Back;
    state.scissorTest = false;
    state.clampFragmentColor = state.clampVertexColor = state.clampReadColor = true;
    return state;
}

bool hasKeys(const Ref<Envelope>& channel) { return channel && channel->keyCount() > 0; }

}  // namespace

AllIsBlack::AllIsBlack() : PartScene(PartId::AllIsBlack, AllIsBlackData::Layout, AllIsBlackLens) {
    drawLightParticles = true;
    radiusScale = 0.0625f;
    clearColour[0] = clearColour[1] = clearColour[2] = 0.0f;
    clearColour[3] = 1.0f;
}

AllIsBlack::~AllIsBlack() = default;

bool AllIsBlack::radialBlurWindow(float beat) {
    for (const Window& window : RadialBlurWindows)
        if (window.start < beat && beat < window.end) return true;
    return false;
}

void AllIsBlack::radialBlurOrigin(const Matrix4& viewProjection, const Vector3& point, float origin[2]) {
    const float x = viewProjection(0, 0) * point.x + viewProjection(0, 1) * point.y + viewProjection(0, 2) * point.z +
                    viewProjection(0, 3);
    const float y = viewProjection(1, 0) * point.x + viewProjection(1, 1) * point.y + viewProjection(1, 2) * point.z +
                    viewProjection(1, 3);
    const float z = viewProjection(2, 0) * point.x + viewProjection(2, 1) * point.y + viewProjection(2, 2) * point.z +
                    viewProjection(2, 3);
    const float w = viewProjection(3, 0) * point.x + viewProjection(3, 1) * point.y + viewProjection(3, 2) * point.z +
                    viewProjection(3, 3);
    // The screen position divided once more by the normalised depth, which passes through 0 a
    // little in front of the camera: that close (or behind the eye) the blur centres on the screen.
    const float depth = z / w;
    // Both tests are negated so that a NaN also takes the screen centre, and w = 0 ends here
    // whatever the division above gave. Otherwise, with x = 1, w = 10 and z = 5, the depth is 0.5
    // and the origin's x is 0.5 * 0.1 / 0.5 + 0.5 = 0.6.
    if (!(w > 0.0f) || !(std::fabs(depth) > MinBlurDepth)) {
        origin[0] = origin[1] = 0.5f;
        return;
    }
    origin[0] = 0.5f * (x / w) / depth + 0.5f;
    origin[1] = 0.5f * (y / w) / depth + 0.5f;
}

// Carries the up axis along the path: each side comes from the last up and the new direction, and
// the new up from those two, so a frame turns only as far as the path does. Starting from world up
// with a path heading along +z, side is +x and up stays +y.
std::array<AllIsBlack::RailFrame, AllIsBlack::RailCount> AllIsBlack::railFrames(PipeFunctor& path) {
    std::array<RailFrame, RailCount> frames{};
    // A made-up earlier point: the path at 366.25 mirrored through the path at 366. The first
    // direction is therefore the step from 366 to 366.25; if x goes from 10 to 11 there, previous
    // is at 9 and forward points along +x.
    Vector3 previous = pathAt(path, RailStart) * 2.0f - pathAt(path, RailStart + RailLeadIn);
    Vector3 up(0.0f, 1.0f, 0.0f);
    for (int32_t i = 0; i < RailCount; ++i) {
        const Vector3 position = pathAt(path, RailStart + RailStep * float(i));
        const Vector3 forward = normalizedOrKept(position - previous);
        const Vector3 side = normalizedOrKept(up.cross(forward));
        const Vector3 frameUp = normalizedOrKept(forward.cross(side));
        store(frames[size_t(i)].forward, forward, 0.0f);
        store(frames[size_t(i)].side, side, 0.0f);
        store(frames[size_t(i)].up, frameUp, 0.0f);
        store(frames[size_t(i)].position, position, 1.0f);
        // From the second rail on, the direction is the straight line from the last rail's
        // position, two beats back, not the path's tangent.
        previous = position;
        up = frameUp;
    }
    return frames;
}

// One running index spans both runs: the first fills records 0 to 511, the second 512 to 2559. A
// shorter span just ends the trail early.
void AllIsBlack::layTrail(std::span<ParticleRecord> particles, PipeFunctor& path) {
    size_t index = 0;
    for (const TrailRun& run : TrailRuns)
        for (int32_t k = 0; k < run.count && index < particles.size(); ++k, ++index) {
            // Dividing by count - 1 puts the first and last particles on the run's two ends: in
            // the first run the step is 8 / 511, about 0.0157 beats, and k = 511 gives 374. A run
            // needs at least two particles, or this divides by zero.
            const float t = run.t0 + (run.t1 - run.t0) * float(k) / float(run.count - 1);
            ParticleRecord& record = particles[index];
            store(record.values, pathAt(path, t), 0.0f);
            for (int32_t f = 3; f < 9; ++f) record.values[f] = 0.0f;
            record.values[9] = 0.2f;
            record.values[10] = t;
            record.values[11] = 0.125f;
        }
}

// Stops at the first problem, so the text holds a single reason. The count is tested first because
// everything after it indexes up to item 31 without another check.
bool AllIsBlack::checkSceneLayout(const std::vector<SceneItem>& items, std::string& problem) {
    if (int32_t(items.size()) < MinimumItemCount) {
        problem = "holds " + std::to_string(items.size()) + " items; the words and the virus path need " +
                  std::to_string(MinimumItemCount);
        return false;
    }
    const SceneItem& path = items[size_t(PathItem)];
    for (int32_t c = 0; c < 3; ++c)
        if (!hasKeys(path.channels[c])) {
            problem = "item " + std::to_string(PathItem) + " (the virus path) has no keys on position channel " +
                      std::to_string(c);
            return false;
        }
    for (int32_t i = FirstTextItem; i < FirstTextItem + TextItemCount; ++i) {
        const SceneItem& item = items[size_t(i)];
        if (item.kind != SceneItemKind::ObjectLayer) {
            problem = "item " + std::to_string(i) + " is not a word of the text mesh";
            return false;
        }
        // A word needs keys on nine channels where the path needs only its first three: the pipes,
        // rails and trail read nothing of the path but its position.
        for (int32_t c = 0; c < 9; ++c)
            if (!hasKeys(item.channels[c])) {
                problem = "item " + std::to_string(i) + " (a word) has no keys on channel " + std::to_string(c);
                return false;
            }
    }
    return true;
}

Ref<Scene> AllIsBlack::createScene() {
    if (!openPart()) return nullptr;
    const std::vector<SceneItem>& items = sceneReader().sceneItems();
    std::string problem;
    if (!checkSceneLayout(items, problem)) {
        LoadReport::problem(sceneFile, problem);
        return nullptr;
    }
    for (int32_t g = 0; g < TerrainParams::Count; ++g)
        for (int32_t i = 0; i < 4; ++i) terrainParams[g][i] = floatGroup(g)[i];
    // Rows 5 to 7 are fixed here and not read from the data file: white text, white glow and an
    // opaque black outline. The lit pass in drawLitText reuses the glow and outline rows, so both
    // drawings of a word agree on them.
    setVector(terrainParams[5], 1.0f, 1.0f, 1.0f, 1.0f);
    setVector(terrainParams[6], 1.0f, 1.0f, 1.0f, 1.0f);
    setVector(terrainParams[7], 0.0f, 0.0f, 0.0f, 1.0f);
    lutFadeEnvelope = envelope(AllIsBlackData::LutFade);

    skyDome = new SkyDome;
    if (!skyDome->init()) {
        LoadReport::problem("terrain/dome", "the sky dome cannot be built");
        return nullptr;
    }

    Ref<Node> root = createRoot();
    if (!createCameras(root) || !createLights(root)) return nullptr;

    const SceneItem& path = items[size_t(PathItem)];
    // These are the position channels of the item that also moves the virus, so whatever is built
    // along this functor lies on the virus's route.
    EnvelopePipeFunctor pathFunctor(path.channels[0], path.channels[1], path.channels[2], PipeRadius);
    // The pipes and the rails' texture exist before the tree names them.
    if (!buildPipes(pathFunctor) || !buildRails(pathFunctor)) return nullptr;
    if (!buildTree(root)) return nullptr;
    if (!buildTrail(pathFunctor)) return nullptr;

    textProgram = requireProgram("terrain/vector_text_lit");
    const Ref<Mesh> text = requireMesh("text-1.rmsh", 0);
    if (!textProgram || !text) return nullptr;
    // The lit pass has its own samplers and vertex array, made for its own program. It reads
    // "normal_depth", which the program that draws the words in the tree is not given.
    textSamplers = buildSamplerSet(textProgram, {{"vec_text.png", "font"}, {"normal_depth", "normal_depth"}});
    textVertexArray = createVertexArray(textProgram, text);
    return closePart(root);
}

bool AllIsBlack::buildPipes(PipeFunctor& path) {
    Ref<Pipe> pipe(new Pipe);
    pipe->a = pipe->b = pipe->m = pipe->n1 = pipe->n2 = pipe->n3 = 1.0f;
    pipe->scale = 0.3f;
    pipe->sides = 8;
    pipe->segmentsPerUnit = 8;
    pipe->setRepeat(1.0f, 1.0f);
    for (int32_t i = 0; i < 2; ++i) {
        pipes[i] = pipe->build(path, PipeSpans[i][0], PipeSpans[i][1]);
        if (!pipes[i]) {
            LoadReport::problem(PipeNames[i], "the pipe along the virus path cannot be built");
            return false;
        }
        // Clearing the name first lets a second build of the part put its new mesh in place of the
        // old one.
        MeshRegistry::remove(PipeNames[i]);
        MeshRegistry::add(PipeNames[i], pipes[i]);
    }
    return true;
}

bool AllIsBlack::buildRails(PipeFunctor& path) {
    const std::array<RailFrame, RailCount> frames = railFrames(path);
    Ref<TextureBuffer> texture = TextureBuffer::fromData(frames.data(), sizeof frames);
    if (!texture) return false;
    TextureRegistry::remove(RailTextureName);
    TextureRegistry::add(RailTextureName, texture);
    return true;
}

bool AllIsBlack::buildTrail(PipeFunctor& path) {
    // create makes room for the records that layTrail fills, and they must be complete before
    // upload hands them to the buffer the sprite pass draws from.
    particleSystem = new ParticleSystem;
    if (!particleSystem->create(ParticleCount)) return false;
    layTrail(particleSystem->particles, path);
    particleSystem->upload();
    // Records 511 and 512 lie at beats 374 and 382, so the first run's length goes along to mark
    // where the trail jumps.
    sparkSpacing = trailSpacing(particleSystem->particles, size_t(TrailRuns[0].count));
    Ref<Program> program = requireProgram("terrain/particle");
    if (!program) return false;
    Ref<SamplerSet> samplers =
        buildSamplerSet(program, {{"pointlight.png", "particle"}, {"normal_depth", "normal_depth"}});
    if (!addTrailRecords(*samplers, *program, particleSystem->particles, Streaks::Off)) return false;
    // The name "spacing" belongs to the value that renderAfterLights puts into frame.value for
    // each draw.
    return particlePass.init(program, particleSystem->buffer, samplers, ParticleCount, "spacing");
}

bool AllIsBlack::buildTree(const Ref<Node>& root) {
    terrainProgram = requireProgram("terrain/terrain");
    Ref<Program> railProgram = requireProgram("terrain/rails");
    textGeometryProgram = requireProgram("terrain/vector_text");
    Ref<Program> geometryProgram = requireProgram("deferred/geometry");
    const Ref<Mesh> terrain = requireMesh("terrain-1.rmsh");
    const Ref<Mesh> rails = requireMesh("rails-1.rmsh");
    const Ref<Mesh> virus = requireMesh("virus-1.rmsh");
    // All programs and meshes are asked for before this one test, so a missing one does not keep
    // the others from being requested.
    if (!terrainProgram || !railProgram || !textGeometryProgram || !geometryProgram || !terrain || !rails || !virus)
        return false;

    // The terrain.
    Ref<Node> terrainNode(new ProgramNode(terrainProgram));
    addChild(root, terrainNode);
    Ref<Node> terrainSamplers(new SamplerSetNode(buildTerrainSamplerSet(terrainProgram)));
    addChild(terrainNode, terrainSamplers);
    Ref<Node> terrainModel(new VAOModel(createVertexArray(terrainProgram, terrain)));
    addChild(terrainSamplers, terrainModel);
    addChild(terrainModel, Ref<Node>(new SubModel(terrain->ranges[0])));

    // The rails, one instance per frame, a unit above the path.
    railNode = new ProgramNode(railProgram);
    railNode->enabled = effects().on(Effect::Pipes);
    addChild(root, railNode);
    Ref<Node> railSamplers(new SamplerSetNode(buildSamplerSet(
        railProgram,
        {{"dark_gray.png", "diffuse"}, {"dark_gray.png", "specular"}, {RailTextureName, "instance_data"}})));
    addChild(railNode, railSamplers);
    Ref<Node> railModel(new VAOModel(createVertexArray(railProgram, rails)));
    addChild(railSamplers, railModel);
    Ref<Node> railInstances(new InstancedSubModel(rails->ranges[0], RailCount));
    railInstances->transform.mode = TransformMode::Position;
    railInstances->transform.position = Vector3(0.0f, 1.0f, 0.0f);
    addChild(railModel, railInstances);

    // The words.
    if (!buildTextObjects(root)) return false;

    // The virus with its light, and the two pipes.
    Ref<Node> geometryNode(new ProgramNode(geometryProgram));
    addChild(root, geometryNode);
    Ref<Node> geometrySamplers(new SamplerSetNode(
        buildSamplerSet(geometryProgram, {{"black.png", "diffuse"}, {"white.png", "specular"}})));
    addChild(geometryNode, geometrySamplers);
    Ref<Node> virusModel(new VAOModel(createVertexArray(geometryProgram, virus)));
    addChild(geometrySamplers, virusModel);
    virusNode = new SubModel(virus->ranges[0]);
    // Ties the node to the path item, which makes it move. updateComposite later reads the node's
    // world position to centre the radial blur.
    LightwaveSceneLoader::setupTransform(sceneReader().sceneItems()[size_t(PathItem)], *virusNode);
    addChild(virusModel, virusNode);
    addChild(virusNode, Ref<Node>(new CubeLight(VirusLightColour, 1.0f, VirusLightRange,
                                                 TextureRegistry::get(LatticeCubeTexture))));
    // Without this, a second build would leave four nodes for the two entries of pipeGlow, and
    // drawPipeGlow would index past the end.
    pipeNodes.clear();
    for (int32_t i = 0; i < 2; ++i) {
        const Ref<Mesh>& pipe = pipes[i];
        Ref<Node> pipeModel(new VAOModel(createVertexArray(geometryProgram, pipe)));
        addChild(geometrySamplers, pipeModel);
        Ref<Node> pipeDrawable(new SubModel(pipe->ranges[0]));
        pipeDrawable->transform.mode = TransformMode::Position;
        pipeDrawable->transform.position = Vector3(0.0f, 1.0f, 0.0f);
        pipeDrawable->enabled = effects().on(Effect::Pipes);
        addChild(pipeModel, pipeDrawable);
        pipeNodes.push_back(pipeDrawable);
        // pipeGlow[i] is made from the same mesh as pipeNodes[i]. drawPipeGlow pairs them by
        // index, so the two must be filled in step.
        if (!pipeGlow[i].init(pipe, 0, PipeNames[i])) return false;
    }
    // The terrain is drawn last: what stands on it has filled the depth buffer by then, and the
    // terrain's costly shading is skipped where it is hidden.
    moveBehindSiblings(terrainNode);
    return true;
}

bool AllIsBlack::buildTextObjects(const Ref<Node>& root) {
    const Ref<Mesh>& text = MeshRegistry::get("text-1.rmsh");
    if (!text) return false;
    Ref<Node> programNode(new ProgramNode(textGeometryProgram));
    programNode->mask = 1;
    addChild(root, programNode);
    Ref<Node> rasterizer(new RasterizerStateNode(textRasterizer()));
    rasterizer->mask = 1;
    addChild(programNode, rasterizer);
    Ref<Node> samplers(new SamplerSetNode(buildSamplerSet(textGeometryProgram, {{"vec_text.png", "font"}})));
    samplers->mask = 1;
    addChild(rasterizer, samplers);
    Ref<Node> model(new VAOModel(createVertexArray(textGeometryProgram, text)));
    model->mask = 1;
    addChild(samplers, model);
    StartStopNodeOp showWhileAnimated;
    // Hangs the words of items 1 to 30 below model. Item 31 is the path and must stay out, and
    // checkSceneLayout has already made sure that these items are object layers with keys.
    if (!sceneReader().createObjects(model, text, FirstTextItem, FirstTextItem + TextItemCount, 1, &showWhileAnimated)) {
        LoadReport::problem(sceneFile, "items 1-30 do not fit the ranges of text-1.rmsh");
        return false;
    }
    textNodes.clear();
    textNodes.reserve(ReservedTextNodes);
    // Keeps handles to the very nodes the tree draws, so the lit pass sees the same transforms and
    // enabled flags. Every direct child of model is taken, so nothing but words may be hung there.
    for (Node* node = model->firstChild.get(); node; node = node->nextSibling.get()) textNodes.emplace_back(node);
    return true;
}

// Sets what all drawables of a program share: rows 0 to 4 go to the terrain, rows 5 to 7 to the
// words.
void AllIsBlack::setMaterialUniforms(Device& device) {
    device.bindProgram(terrainProgram);
    setUniform4(*terrainProgram, "grassParams", terrainParams[0]);
    setUniform4(*terrainProgram, "dirtParams", terrainParams[1]);
    setUniform4(*terrainProgram, "rockParams", terrainParams[2]);
    setUniform4(*terrainProgram, "snowParams", terrainParams[3]);
    setUniform4(*terrainProgram, "mapStrength", terrainParams[4]);
    device.bindProgram(textGeometryProgram);
    setUniform4(*textGeometryProgram, "color", terrainParams[5]);
    setUniform4(*textGeometryProgram, "glow_color", terrainParams[6]);
    setUniform4(*textGeometryProgram, "outline_color", terrainParams[7]);
    device.unbindProgram();
}

// The order matters: the material values must be in place before the base class draws the scene,
// and updateComposite must wait until it has, because it moves the camera back in time.
// renderComposite comes last and uses the switches, matrices and fade that updateComposite has
// just set.
void AllIsBlack::render(Device& device, float beat, float frameTime) {
    camera = currentCamera;
    setMaterialUniforms(device);
    clearColour[0] = clearColour[1] = clearColour[2] = 0.0f;
    clearColour[3] = 1.0f;
    DeferredScene::render(device, beat, frameTime);
    updateComposite(beat);
    renderComposite(device, beat);
}

void AllIsBlack::updateComposite(float beat) {
    Camera& active = *currentCamera;
    MotionBlurEngine& motion = composite->motionBlur();
    // Taken before the camera moves below. Inverted, it leads from the picture back into the
    // world, and previousMatrix leads from the world into the earlier picture; the shift between
    // the two is the motion.
    motion.currentMatrix = (active.projectionMatrix * active.viewMatrix).inverse();
    // The camera is left where it was a moment ago; the next update puts it back.
    active.update(beat - MotionBlurLag);
    motion.previousMatrix = active.projectionMatrix * active.viewMatrix;

    const bool radial = radialBlurWindow(beat);
    composite->setEnabled(BlitEngine::RadialBlur, radial);
    // The two switches are always opposite: at beat 370 the radial blur is on, at 366 or 372.5 the
    // glow, as the windows leave out their ends. updateVariant follows once both are set.
    composite->setEnabled(BlitEngine::Glow, !radial);
    composite->updateVariant();
    if (radial)
        radialBlurOrigin(active.projectionMatrix * active.viewMatrix, virusNode->transform.worldPosition,
                         composite->radialBlur().origin);
    composite->lutFade = lutFadeEnvelope->evaluate(beat);
}

// Draws over the lit scene with the sky first, then the trail, the pipes and last the words, so
// that what glows lands on top of the sky.
void AllIsBlack::renderAfterLights(Device& device, const Matrix4& view, float beat) {
    skyDome->render(device, view, invViewport);

    if (effects().on(Effect::Trails)) {
        SpritePass::Frame frame = spriteFrame(view, beat);
        frame.value = sparkSpacing;
        particlePass.draw(device, frame);
    }

    drawPipeGlow(device, view);
    drawLitText(device, view, beat);
}

// Only the side of a pipe facing the eye glows: with both sides, the pixels where the G-buffer
// caught the thin pipe (and hides its far side) would glow half as much as their neighbours, and
// the line would break into beads. The near side is drawn PipeGlowLayers times instead: a pipe is a
// line of light, brighter than a virus shell's face.
void AllIsBlack::drawPipeGlow(Device& device, const Matrix4& view) {
    if (!effects().on(Effect::Pipes)) return;
    // A copy of the state in force, put back at the end because drawLitText runs next and sets no
    // rasterizer state of its own.
    const RasterizerState lightState = device.rasterizerState();
    RasterizerState frontOnly = lightState;
    frontOnly.cullEnabled = true;
    frontOnly.cullMode = CullMode::Back;
    device.applyRasterizerState(frontOnly);
    // Two layers over two pipes make four draws. Each pass gets a span of one node, its own pipe,
    // since it was initialised with that pipe's mesh.
    for (int32_t layer = 0; layer < PipeGlowLayers; ++layer)
        for (size_t i = 0; i < pipeNodes.size(); ++i)
            pipeGlow[i].draw(device, view, std::span<const Ref<Node>>(&pipeNodes[i], 1), invViewport, projCoeffs);
    device.applyRasterizerState(lightState);
}

// Draws the words a second time without walking the scene tree. They all come from one mesh, so
// program, samplers and vertex array are bound once and each word adds only its matrices and its
// own draw.
void AllIsBlack::drawLitText(Device& device, const Matrix4& view, float beat) {
    device.bindProgram(textProgram);
    const Program& program = *textProgram;
    setUniform(program, "color", 1.0f, 1.0f, 1.0f, 1.0f);
    setUniform4(program, "glow_color", terrainParams[6]);
    setUniform4(program, "outline_color", terrainParams[7]);
    setUniform(program, "viewport", invViewport[0], invViewport[1]);
    setUniformArray(program, "projCoeffs", projCoeffs, 5);
    device.bindSamplerSet(textSamplers);
    device.bindVertexArray(textVertexArray);
    const uint32_t usedMatrices = uint32_t(program.standardMatrixMask);
    for (const Ref<Node>& node : textNodes) {
        // Words outside their animation span are disabled and skipped. The isDrawable test also
        // backs the static_cast below, which checks nothing itself.
        if (!node->enabled || !node->isDrawable()) continue;
        Scene::setMatrices(view * node->transform.worldMatrix, device, usedMatrices);
        static_cast<Drawable&>(*node).draw(stateSet->device, beat);
    }
    device.bindVertexArray(nullptr);
}

}  // namespace selvara
