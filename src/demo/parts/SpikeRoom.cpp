#include "demo/parts/SpikeRoom.h"

#include <algorithm>
#include <cmath>

#include <memory>

#include "demo/parts/CameraMotion.h"
#include "demo/parts/PartHelpers.h"
#include "demo/parts/SpikeRoomControllers.h"
#include "effects/WormDrawable.h"
#include "effects/WormFunctor.h"
#include "effects/WormModel.h"
#include "engine/animation/Controllers.h"
#include "engine/core/LoadReport.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/RenderState.h"
#include "engine/resources/Registry.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "engine/scene/Scene.h"
#include "render/GlowEngine.h"
#include "render/LightStreaksEngine.h"
#include "render/UnitQuad.h"
#include "render/Uniforms.h"

using namespace greyfern;
using namespace selvara::SpikeRoomLayout;

namespace selvara {

namespace {

// Masks of the two drawing passes: the room is drawn by the geometry pass (which enters every
// enabled node), the capture only enters nodes of mask 1.
constexpr uint32_t LitMask = 0;
constexpr uint32_t CaptureMask = 1;

// The count is a minimum, so a mesh with more ranges passes. It has to cover the highest index
// used: the pins draw only range 3 of their mesh, yet that needs four ranges.
struct MeshNeed {
    const char* name;
    int32_t ranges;
};

// Meshes whose ranges the part addresses directly; createObjects checks the others' layers itself.
constexpr MeshNeed MeshNeeds[] = {
    {"proom-1.rmsh", 4},           {"mirelingish_too-1.rmsh", 1}, {"virus-1.rmsh", 2},
    {"mogop-1.rmsh", 1},           {"robot-1.rmsh", 1},           {"pselvara1-1.rmsh", 1},
    {"pincushion_box-1.rmsh", 4},
};

// False for a null envelope as well as for one without keys, so a true result means the first and
// last key can be read.
bool hasKeys(const Ref<Envelope>& envelope) { return envelope && envelope->keyCount() > 0; }

// Drawn only while the item's position-X channel has keys: from its first key to its last.
void addSpan(Node& node, const SceneItem& item) {
    // Channel 0 is dereferenced without a test, so the item must already have passed
    // checkSceneLayout. Keys at beats 64, 80 and 96 give a span from 64 to 96; the key between
    // them plays no part.
    const Envelope& x = *item.channels[0];
    node.addController(Ref<Controller>(new StartStopController(x.firstKey()->time, x.lastKey()->time)));
}

// A sub-mesh placed and animated by a scene item, drawn only in the item's span.
Ref<Node> itemModel(const MeshRange& range, const SceneItem& item, uint32_t mask) {
    Ref<Node> node(new SubModel(range));
    node->mask = mask;
    LightwaveSceneLoader::setupTransform(item, *node);
    addSpan(*node, item);
    return node;
}

// Puts the raw pointer under a Ref before linking it, so callers can pass a new node directly. The
// result keeps the node's own type, which lets a caller store it in a typed member. Capture nodes
// must pass their mask explicitly, because the default is the lit one.
template <class T>
Ref<T> attach(const Ref<Node>& parent, T* child, uint32_t mask = LitMask) {
    Ref<T> node(child);
    node->mask = mask;
    addChild(parent, node);
    return node;
}

Ref<SamplerSetNode> samplerNode(const Ref<Node>& parent, const Ref<Program>& program,
                                std::initializer_list<TextureBinding> bindings) {
    return attach(parent, new SamplerSetNode(buildSamplerSet(program, bindings)));
}

// The vertex array is made for this program and mesh together, so the parent has to lie under the
// ProgramNode of the same program.
Ref<VAOModel> vaoModel(const Ref<Node>& parent, const Ref<Program>& program, const Ref<Mesh>& mesh) {
    return attach(parent, new VAOModel(createVertexArray(program, mesh)));
}

}  // namespace

SpikeRoom::SpikeRoom() : PartScene(PartId::SpikeRoom, SpikeRoomData::Layout) {
    drawLightParticles = true;
    radiusScale = 0.03125f;
    clearColour[0] = clearColour[1] = clearColour[2] = 0.0f;
    clearColour[3] = 1.0f;
}

SpikeRoom::~SpikeRoom() = default;

// The count is tested first because the loop indexes the items up to the last worm. The first
// fault found ends the check, so problem describes that one only.
bool SpikeRoom::checkSceneLayout(const std::vector<SceneItem>& items, std::string& problem) {
    if (int32_t(items.size()) < MinimumItemCount) {
        problem = "holds " + std::to_string(items.size()) + " items; the spike room needs at least " +
                  std::to_string(MinimumItemCount);
        return false;
    }
    for (int32_t index = FigureItem; index < FirstWormItem + WormCount; ++index) {
        const SceneItem& item = items[size_t(index)];
        // The worms follow all three position channels; the others only need X for their span.
        const int32_t needed = index >= FirstWormItem ? 3 : 1;
        for (int32_t channel = 0; channel < needed; ++channel)
            if (!hasKeys(item.channels[channel])) {
                problem = "item " + std::to_string(index) + " has no keys on position channel " + std::to_string(channel);
                return false;
            }
    }
    return true;
}

namespace {
// The darkest the post fade goes: a gain of 256 at most.
constexpr float MinFadeLevel = 1.0f / 256.0f;
}  // namespace

void SpikeRoom::fadeColour(float fade, float colour[4]) {
    // The gain is 1 / level: a fade of 1 (or more, or not a number) from the data file would make it
    // infinite, so the level stops short of 0.
    const float level = std::max(MinFadeLevel, 1.0f - fade);
    colour[0] = colour[1] = colour[2] = level;
    colour[3] = 1.0f / level;
}

Ref<Scene> SpikeRoom::createScene() {
    if (!openPart()) return nullptr;
    std::string problem;
    if (!checkSceneLayout(sceneReader().sceneItems(), problem)) {
        LoadReport::problem(sceneFile, problem);
        return nullptr;
    }
    for (const MeshNeed& need : MeshNeeds) {
        const Ref<Mesh>& mesh = MeshRegistry::get(need.name);
        if (!mesh || mesh->rangeCount() < need.ranges) {
            LoadReport::problem(need.name, "is missing or has too few ranges for the spike room");
            return nullptr;
        }
    }
    for (int32_t i = 0; i < 4; ++i) vortexEnvelopes[i] = envelope(SpikeRoomData::Vortex0 + i);
    extrudeEnvelopes[0] = envelope(SpikeRoomData::Extrude0);
    extrudeEnvelopes[1] = envelope(SpikeRoomData::Extrude1);
    virusSwitchEnvelope = envelope(SpikeRoomData::VirusSwitch);
    figureSwitchEnvelope = envelope(SpikeRoomData::FigureSwitch);
    boxScaleEnvelope = envelope(SpikeRoomData::BoxScale);
    postFadeEnvelope = envelope(SpikeRoomData::PostFade);

    captureProgram = ProgramRegistry::get("pincushion/pincushion_coord3");
    pincushion = new Pincushion;
    if (!captureProgram || !pincushion->init(captureProgram)) {
        LoadReport::problem("pincushion", "the pin screen cannot be initialised");
        return nullptr;
    }

    Ref<Node> root = createRoot();
    if (!createCameras(root)) return nullptr;
    pincushionCamera = currentCamera;
    if (!createLights(root, "pointlight.png")) return nullptr;

    if (!createWorms() || !buildRoom(root) || !buildLitObjects(root) || !buildCapture(root) || !buildPress() ||
        !buildPins(root) || !buildVirusPass()) {
        LoadReport::problem(sceneFile, "the spike room cannot be built from it");
        return nullptr;
    }
    // The room is drawn last: the pins, the figure and the objects have filled the depth buffer by
    // then, and the bump-mapped floor and walls are not shaded where they hide them.
    moveBehindSiblings(roomNode);
    return closePart(root);
}

// Makes one worm per item from FirstWormItem on, steered by that item's three position channels.
// One failed init fails the whole part.
bool SpikeRoom::createWorms() {
    const std::vector<SceneItem>& items = sceneReader().sceneItems();
    for (int32_t w = 0; w < WormCount; ++w) {
        const SceneItem& item = items[size_t(FirstWormItem + w)];
        Ref<Worm> worm(new Worm);
        worm->setRepeat(1.0f, 1.0f);
        worm->sides = 8;
        worm->segmentsPerUnit = 8;
        worm->path = std::make_unique<SplineWormFunctor>(item.channels[0], item.channels[1], item.channels[2]);
        worm->setShape(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f);
        if (!worm->init(WormLength)) return false;
        worms[w] = worm;
    }
    return true;
}

bool SpikeRoom::buildRoom(const Ref<Node>& root) {
    Ref<Program> program = ProgramRegistry::get("deferred/geometry_dot3");
    if (!program) return false;
    const Ref<Mesh>& room = MeshRegistry::get("proom-1.rmsh");
    Ref<Node> programNode = attach(root, new ProgramNode(program));
    roomNode = programNode;
    Ref<Node> model = vaoModel(programNode, program, room);
    // Floor, walls and ceiling share the floor plates; the ceiling and walls without the grime.
    const TextureBinding floorMaps[3] = {
        {"floor-diff.jpg", "diffuse"}, {"floor-spec.jpg", "specular"}, {"floor-dot3.jpg", "bump"}};
    // The trim first: it stands on the floor's and walls' edges, which are then not shaded behind it.
    Ref<Node> trim = samplerNode(model, program,
                                 {{"metal2-diff.jpg", "diffuse"},
                                  {"metal2-spec.jpg", "specular"},
                                  {"metal2-dot3.jpg", "bump"},
                                  {"metal-detail2.jpg", "detail"}});
    attach(trim, new SubModel(room->ranges[3]));
    for (int32_t range = 0; range < 3; ++range) {
        Ref<Node> samplers = samplerNode(model, program,
                                         {floorMaps[0], floorMaps[1], floorMaps[2],
                                          {range == 0 ? "metal-detail.jpg" : "white.png", "detail"}});
        attach(samplers, new SubModel(room->ranges[size_t(range)]));
    }
    return true;
}

// Builds the directly lit copies. Objects that share textures hang under one sampler node, with a
// vertex array node per mesh below it and the placed sub-meshes at the bottom. Controllers on the
// mesh nodes switch a whole group, while those set by itemModel limit single items to their own
// spans.
bool SpikeRoom::buildLitObjects(const Ref<Node>& root) {
    Ref<Program> program = ProgramRegistry::get("deferred/geometry");
    if (!program) return false;
    LightwaveSceneLoader& reader = sceneReader();
    const std::vector<SceneItem>& items = reader.sceneItems();
    Ref<Node> programNode = attach(root, new ProgramNode(program));

    Ref<Node> blue = samplerNode(programNode, program, {{"blue.png", "diffuse"}, {"white.png", "specular"}});
    const Ref<Mesh>& figureMesh = MeshRegistry::get("mirelingish_too-1.rmsh");
    Ref<Node> figure = vaoModel(blue, program, figureMesh);
    // The capture copy has an EnableController on the same envelope, so this one switch moves the
    // figure between the lit pass and the pins. The viruses are paired in the same way.
    figure->addController(Ref<Controller>(new InverseEnableController(figureSwitchEnvelope)));
    addChild(figure, itemModel(figureMesh->ranges[0], items[FigureItem], LitMask));
    const Ref<Mesh>& virusMesh = MeshRegistry::get("virus-1.rmsh");
    Ref<Node> viruses = vaoModel(blue, program, virusMesh);
    viruses->addController(Ref<Controller>(new InverseEnableController(virusSwitchEnvelope)));
    // Emptied first so that the list holds just the nodes made here; renderAfterLights draws the
    // shells from it.
    virusNodes.clear();
    for (int32_t v = 0; v < VirusCount; ++v) {
        Ref<Node> virus = itemModel(virusMesh->ranges[0], items[size_t(FirstVirusItem + v)], LitMask);
        addChild(viruses, virus);
        virusNodes.push_back(virus);
    }

    Ref<Node> metal = samplerNode(programNode, program, {{"metal2-diff.jpg", "diffuse"}, {"metal2-spec.jpg", "specular"}});
    const Ref<Mesh>& mogopMesh = MeshRegistry::get("mogop-1.rmsh");
    Ref<Node> mogop = vaoModel(metal, program, mogopMesh);
    mogop->addController(Ref<Controller>(new StartStopController(MogopLitStart, MogopLitEnd)));
    // The item range excludes its end, so MogopItem to MogopItem + 1 is a single item.
    if (!reader.createObjects(mogop, mogopMesh, MogopItem, MogopItem + 1, LitMask, nullptr)) return false;

    Ref<Node> panels = samplerNode(programNode, program,
                                   {{"robot_silhuette.jpg", "diffuse"}, {"robot_silhuette.jpg", "specular"}});
    const Ref<Mesh>& robotMesh = MeshRegistry::get("robot-1.rmsh");
    Ref<Node> robot = vaoModel(panels, program, robotMesh);
    if (!reader.createObjects(robot, robotMesh, FirstRobotItem, FirstRobotItem + RobotPartCount, LitMask, nullptr))
        return false;

    Ref<Node> lettering = samplerNode(programNode, program, {{"pselvara1.png", "diffuse"}, {"pselvara1.png", "specular"}});
    const Ref<Mesh>& boxMesh = MeshRegistry::get("pselvara1-1.rmsh");
    Ref<Node> block = vaoModel(lettering, program, boxMesh);
    block->addController(Ref<Controller>(new StartStopController(BoxBlockStart, BoxBlockEnd)));
    // A local handed over by address, so createObjects may use it during the call but must not
    // keep the pointer.
    BoxScaleOp columns(false, 0.0f, 1.0f);
    if (!reader.createObjects(block, boxMesh, FirstBoxItem, FirstBoxItem + BoxColumnCount, LitMask, &columns))
        return false;
    // The rings join the columns under the same node and so share the block's start and stop
    // beats.
    addBoxRings(block, boxMesh, reader, LitMask);
    return true;
}

// Builds the second copies of the figure, viruses, robot, mogop and box block, all under one
// program node so that a single flag turns the capture on and off. The meshes use plain Model
// nodes here instead of the vertex array nodes of the lit pass.
bool SpikeRoom::buildCapture(const Ref<Node>& root) {
    LightwaveSceneLoader& reader = sceneReader();
    const std::vector<SceneItem>& items = reader.sceneItems();
    captureProgramNode = attach(root, new ProgramNode(captureProgram), CaptureMask);
    // Stays off outside the capture; otherwise the geometry pass, which enters every enabled node,
    // would draw these copies as well.
    captureProgramNode->enabled = false;

    const Ref<Mesh>& figureMesh = MeshRegistry::get("mirelingish_too-1.rmsh");
    Ref<Node> figure = attach(captureProgramNode, new Model(figureMesh), CaptureMask);
    figure->addController(Ref<Controller>(new EnableController(figureSwitchEnvelope)));
    addChild(figure, itemModel(figureMesh->ranges[0], items[FigureItem], CaptureMask));

    const Ref<Mesh>& virusMesh = MeshRegistry::get("virus-1.rmsh");
    Ref<Node> viruses = attach(captureProgramNode, new Model(virusMesh), CaptureMask);
    viruses->addController(Ref<Controller>(new EnableController(virusSwitchEnvelope)));
    for (int32_t v = 0; v < VirusCount; ++v)
        addChild(viruses, itemModel(virusMesh->ranges[0], items[size_t(FirstVirusItem + v)], CaptureMask));

    const Ref<Mesh>& robotMesh = MeshRegistry::get("robot-1.rmsh");
    Ref<Node> robot = attach(captureProgramNode, new Model(robotMesh), CaptureMask);
    if (!reader.createObjects(robot, robotMesh, FirstRobotItem, FirstRobotItem + RobotPartCount, CaptureMask, nullptr))
        return false;

    const Ref<Mesh>& mogopMesh = MeshRegistry::get("mogop-1.rmsh");
    Ref<Node> mogop = attach(captureProgramNode, new Model(mogopMesh), CaptureMask);
    // Starts at the beat where the lit copy stops, so the mogop passes from direct drawing to the
    // pins at MogopLitEnd.
    mogop->addController(Ref<Controller>(new StartStopController(MogopLitEnd, MogopCapturedEnd)));
    if (!reader.createObjects(mogop, mogopMesh, MogopItem, MogopItem + 1, CaptureMask, nullptr)) return false;

    const Ref<Mesh>& boxMesh = MeshRegistry::get("pselvara1-1.rmsh");
    Ref<Node> block = attach(captureProgramNode, new Model(boxMesh), CaptureMask);
    // The same span as the lit block, so unlike the mogop the box block is active in both passes
    // at once.
    block->addController(Ref<Controller>(new StartStopController(BoxBlockStart, BoxBlockEnd)));
    BoxScaleOp columns(true, 0.0f, 1.0f);
    if (!reader.createObjects(block, boxMesh, FirstBoxItem, FirstBoxItem + BoxColumnCount, CaptureMask, &columns))
        return false;
    addBoxRings(block, boxMesh, reader, CaptureMask);

    // The worms have no lit copy; they are drawn in the capture alone.
    for (const Ref<Worm>& worm : worms) {
        Ref<Node> model = attach(captureProgramNode, new WormModel(worm), CaptureMask);
        attach(model, new WormDrawable(worm), CaptureMask);
    }
    return true;
}

bool SpikeRoom::buildPress() {
    pressProgram.reset();
    const Ref<Framebuffer>& target = FramebufferRegistry::get("dof");
    if (!target || target->width < pincushion->width || target->height < pincushion->height) return true;
    Ref<Program> program = requireProgram("pincushion/spikeroom_press");
    if (!program) return false;
    pressQuad = createUnitQuad();
    pressVertexArray = createVertexArray(program, pressQuad, nullptr);
    pressSamplers = buildSamplerSet(program, {{"pincushion_coord", "pincushion_coord"}});
    const float texelSize[4] = {pincushion->widthF, pincushion->heightF, pincushion->invWidth, pincushion->invHeight};
    const float extent[2] = {pincushion->widthF / float(target->width), pincushion->heightF / float(target->height)};
    program->setConstant("pincushion_texel_size", texelSize, 4);
    program->setConstant("pressExtent", extent, 2);
    pressTarget = target;
    pressProgram = program;
    return true;
}

bool SpikeRoom::buildPins(const Ref<Node>& root) {
    pinProgram = ProgramRegistry::get("pincushion/spikeroom");
    if (!pinProgram) return false;
    Ref<Node> programNode = attach(root, new ProgramNode(pinProgram));
    programNode->enabled = effects().on(Effect::Pins);
    // The grid's size never changes, so the program keeps it from here on.
    const float texelSize[4] = {pincushion->widthF, pincushion->heightF, pincushion->invWidth, pincushion->invHeight};
    pinProgram->setConstant("pincushion_texel_size", texelSize, 4);

    const Ref<Mesh>& pins = MeshRegistry::get("pincushion_box-1.rmsh");
    Ref<Node> model = vaoModel(programNode, pinProgram, pins);
    Ref<Node> samplers = samplerNode(model, pinProgram,
                                     {{pressProgram ? "dof_color" : "pincushion_coord", "pincushion_coord"},
                                      {"blue.png", "diffuse"},
                                      {"dark_gray.png", "specular"}});
    if (!visiblePins.create(pincushion->width * pincushion->height)) return false;
    SamplerSetBuilder builder;
    builder.setProgram(pinProgram);
    builder.samplerSet = static_cast<SamplerSetNode&>(*samplers).samplerSet;
    builder.add(visiblePins.texture, "pin_order");
    pinGrid = attach(samplers, new InstancedSubModel(pins->ranges[3], pincushion->width * pincushion->height));
    return true;
}

bool SpikeRoom::buildVirusPass() { return virusShells.init(1); }

// Replaces the PartScene update instead of calling it, so the base update and the camera choice
// are repeated here. A step added to PartScene::update has to be added here too.
void SpikeRoom::update(float beat, float frameTime) {
    DeferredScene::update(beat, frameTime);
    // The length must match the one given to init in createWorms, so both use WormLength.
    for (const Ref<Worm>& worm : worms) worm->update(beat, WormLength);
    chooseCamera(beat);
    // Has to follow chooseCamera, or the capture would see the room from the previous frame's
    // camera after a cut.
    pincushionCamera = currentCamera;
}

void SpikeRoom::render(Device& device, float beat, float frameTime) {
    // The G-buffer pass draws the pins with this value; the program keeps it.
    device.bindProgram(pinProgram);
    setUniform(*pinProgram, "boxScale", boxScaleEnvelope->evaluate(beat));
    // The capture is the current camera's image; the press pass turns it into one height per pin
    // (or, without it, each pin reads the texel its foot falls on). The program is shared with
    // HexTerrain's grid-shaped capture, so this is set every frame.
    setUniform(*pinProgram, "projectedCapture", pressProgram ? 2.0f : 1.0f);
    device.unbindProgram();

    if (effects().on(Effect::Pins)) {
        capture(device, beat);
        if (pressProgram) press(device);
    }

    camera = currentCamera;
    // With the press map a pin's height is bounded, so only the pins this camera can see are drawn.
    // The program is shared: its list switch is turned off again once the G-buffer is drawn.
    const int32_t pinCount = pincushion->width * pincushion->height;
    if (pressProgram) {
        const Camera& eye = *currentCamera;
        const Matrix4 modelView = eye.viewMatrix * pinGrid->transform.worldMatrix;
        const Frustum frustum = Frustum::fromClipMatrix(frameProjection(eye) * modelView);
        const Vector3 eyeInGrid = modelView.inverse().getTranslation();
        listVisiblePins(pincushion->width, pincushion->height, PressedPinHeight, frustum, eyeInGrid, visiblePins);
        visiblePins.upload();
    }
    const bool listed = pressProgram != nullptr;
    device.bindProgram(pinProgram);
    setUniform(*pinProgram, "pinListed", listed ? 1.0f : 0.0f);
    device.unbindProgram();
    pinGrid->enabled = !listed || visiblePins.size() > 0;
    pinGrid->instanceCount = listed && visiblePins.size() > 0 ? visiblePins.size() : pinCount;
    clearColour[0] = clearColour[1] = clearColour[2] = 0.0f;
    clearColour[3] = 1.0f;
    DeferredScene::render(device, beat, frameTime);
    if (listed) {
        device.bindProgram(pinProgram);
        setUniform(*pinProgram, "pinListed", 0.0f);
        device.unbindProgram();
    }

    float colour[4];
    fadeColour(postFadeEnvelope->evaluate(beat), colour);
    for (int32_t i = 0; i < 4; ++i) composite->glow().color[i] = composite->lightStreaks().color[i] = colour[i];
    setMotionBlurMatrices(composite->motionBlur(), *currentCamera, beat);
    renderComposite(device, beat);
}

namespace {

// Steps through 0 .. count - 1 from the index nearest `at` outwards, taking the nearer side first:
// every index comes after all those nearer to `at` than it (ties go to the lower index).
class OutwardOrder {
public:
    OutwardOrder(int32_t count, float at) : count(count), at(at) {
        const float nearest = std::floor(at);
        low = nearest < 0.0f ? -1 : nearest >= float(count) ? count - 1 : int32_t(nearest);
        high = low + 1;
    }
    bool done() const { return low < 0 && high >= count; }
    int32_t next() {
        if (high >= count || (low >= 0 && at - float(low) <= float(high) - at)) return low--;
        return high++;
    }

private:
    int32_t count;
    float at;
    int32_t low = 0, high = 0;
};

}  // namespace

void SpikeRoom::listVisiblePins(int32_t width, int32_t height, float maxHeight, const Frustum& frustum,
                                const Vector3& eye, InstanceList& list) {
    list.clear();
    // spike_field.glsl and spikeroom.vs: the grid spans the field's 48 x 30 units, a pin stands on its
    // cell's centre, at most half a cell wide, from the floor up to its height; field (x, y, up) is
    // world (x, up, -y).
    const float spacingX = 2.0f * 24.0f / float(width), spacingY = 2.0f * 15.0f / float(height);
    const float radius = 0.5f * std::min(spacingX, spacingY) * 1.4142136f;
    const int32_t count = std::min(width * height, list.capacity());
    // Rows nearest the eye first and, in each row, the columns nearest it first: a pin that hides
    // another from the eye lies no further from it along either axis, so it is drawn first and the
    // depth test turns away the hidden pin's pixels before they are shaded. Cells are numbered so
    // that cell (column c, row r) has its centre at c + 0.5 - width / 2 (times the spacing).
    const float eyeColumn = eye.x / spacingX + 0.5f * float(width) - 0.5f;
    const float eyeRow = -eye.z / spacingY + 0.5f * float(height) - 0.5f;
    for (OutwardOrder rows(height, eyeRow); !rows.done();) {
        const int32_t row = rows.next();
        const float y = (float(row) + 0.5f - 0.5f * float(height)) * spacingY;
        for (OutwardOrder columns(width, eyeColumn); !columns.done();) {
            const int32_t column = columns.next();
            const int32_t i = row * width + column;
            if (i >= count) continue;
            const float x = (float(column) + 0.5f - 0.5f * float(width)) * spacingX;
            if (frustum.intersectsCapsule(Vector3(x, 0.0f, -y), Vector3(x, maxHeight, -y), radius)) list.push(i);
        }
    }
}

void SpikeRoom::capture(Device& device, float beat) {
    pincushionCamera->nearPlane = CaptureNear;
    pincushionCamera->farPlane = CaptureFar;
    device.bindProgram(captureProgram);
    setUniform(*captureProgram, "vortex_params", vortexEnvelopes[0]->evaluate(beat), vortexEnvelopes[1]->evaluate(beat),
               vortexEnvelopes[2]->evaluate(beat), vortexEnvelopes[3]->evaluate(beat));
    setUniform(*captureProgram, "extrudeScale", extrudeEnvelopes[0]->evaluate(beat) + extrudeEnvelopes[1]->evaluate(beat));
    device.unbindProgram();
    captureProgramNode->enabled = true;
    pincushion->textureMatrix = Matrix4::identity();
    pincushion->render(*pincushionCamera, device, *scene);
    device.bindDefaultFramebuffer(pincushion->backbufferWidth, pincushion->backbufferHeight);
    captureProgramNode->enabled = false;
    pincushionCamera->nearPlane = lens.nearPlane;
    pincushionCamera->farPlane = lens.farPlane;
}

void SpikeRoom::press(Device& device) {
    device.bindFramebuffer(pressTarget);
    device.applyBlendState(BlendState{});
    device.applyDepthStencilState(DepthStencilState{});
    device.applyRasterizerState(RasterizerState{});
    device.bindProgram(pressProgram);
    setUniform(*pressProgram, "captureViewProjection", pincushionCamera->projectionMatrix * pincushionCamera->viewMatrix);
    setUniform(*pressProgram, "captureViewInverse", pincushionCamera->viewMatrix.inverse());
    device.bindSamplerSet(pressSamplers);
    device.bindVertexArray(pressVertexArray);
    drawUnitQuad();
    device.bindVertexArray(nullptr);
    device.unbindProgram();
    device.bindDefaultFramebuffer(pincushion->backbufferWidth, pincushion->backbufferHeight);
}

// The list holds the lit copies from buildLitObjects, not the ones made for the capture.
void SpikeRoom::renderAfterLights(Device& device, const Matrix4& view, float) {
    virusShells.draw(device, view, virusNodes, invViewport, projCoeffs);
}

}  // namespace selvara
