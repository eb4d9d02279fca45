/*
 * Builds the bell, pin grid and tower tree once in createScene, then draws it each frame in
 * render. Loading runs in a fixed order: the envelopes come before the bell parts whose
 * controllers hold them, and the capture target before the grids, which take their size from it.
 * Each step that fails ends the load with no scene. A frame captures the bells first, then sorts
 * the grid's cells into nearPins and farPins, and only then runs the deferred render and the
 * composite. Both grids read those two lists, so they must keep the same scale and parent.
 */
#include "demo/parts/Churchbells.h"

#include "demo/parts/ChurchbellsControllers.h"
#include "demo/parts/PartHelpers.h"
#include "engine/animation/Controllers.h"
#include "engine/core/LoadReport.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"
#include "render/Uniforms.h"

#include <algorithm>
#include <cmath>

using namespace greyfern;

namespace selvara {

namespace {

constexpr const char* BellMesh = "bell-1.rmsh";
constexpr const char* PinMesh = "pincushion_box-1.rmsh";
constexpr const char* TowerMesh = "cbells-1.rmsh";
constexpr int32_t PinRange = 0;
constexpr int32_t SphereRange = 1;
// The same shapes with fewer triangles, for cells a few pixels wide.
constexpr int32_t FarPinRange = 4;
constexpr int32_t FarSphereRange = 5;
// Parts captured with the pin screen draw in the capture pass only.
constexpr uint32_t CaptureMask = 1;
// The scene's cameras: a wide lens, as the composite's camera range expects.
constexpr Lens BellsLens{55.0f, 1.0f, 256.0f};

std::string itemProblem(int32_t index, const std::string& what) {
    return "item " + std::to_string(index) + " " + what;
}

// A missing channel counts as 0, so an item without a position envelope rests at the origin of its
// parent.
float atZero(const SceneItem& item, int32_t channel) {
    return item.channels[channel] ? item.channels[channel]->evaluate(0.0f) : 0.0f;
}

// Whether the mesh's first `count` ranges exist and can be drawn: the drawables' constructors assert it.
bool hasRanges(const Ref<Mesh>& mesh, int32_t count) {
    // A null mesh fails as well. Ranges after the first `count` are not looked at, so a mesh with
    // extra ranges passes.
    if (!mesh || mesh->rangeCount() < count) return false;
    for (int32_t r = 0; r < count; ++r)
        if (!isDrawableRange(mesh->ranges[size_t(r)])) return false;
    return true;
}

}  // namespace

Churchbells::Churchbells() : PartScene(PartId::Churchbells, ChurchbellsData::Layout, BellsLens) {}

Churchbells::~Churchbells() = default;

std::string Churchbells::bellLayoutProblem(const std::vector<SceneItem>& items) {
    // The size is tested first because the loops below index the first twenty items directly.
    if (items.size() < size_t(BellPartCount))
        return "holds " + std::to_string(items.size()) + " items, the bell needs " + std::to_string(BellPartCount) +
               " parts first";
    for (int32_t i = 0; i < BellPartCount; ++i) {
        const SceneItem& item = items[size_t(i)];
        if (item.layer < 1 || item.layer > BellLayerCount)
            return itemProblem(i, "is not a bell layer 1-" + std::to_string(BellLayerCount));
        // Following the parents must reach the bell model within the twenty parts: a parent outside
        // them, or a chain that comes back on itself, would leave parts outside the tree.
        int32_t steps = 0;
        // The range test runs before the loop steps on through items[parent], so a bad index is
        // never read. A chain without a cycle has at most 19 parents among twenty parts, so the
        // step limit rejects only loops: with items 3 and 5 as each other's parent, the count
        // reaches 21 and the walk stops.
        for (int32_t parent = item.parentIndex; parent != -1; parent = items[size_t(parent)].parentIndex) {
            if (parent < 0 || parent >= BellPartCount) return itemProblem(i, "has a parent outside the bell parts");
            if (++steps > BellPartCount) return itemProblem(i, "is its own ancestor");
        }
    }
    return {};
}

bool Churchbells::buildBellParts(const std::vector<SceneItem>& items, std::span<const MeshRange> ranges,
                                 const Ref<Node>& model) {
    // Parts of an earlier call are dropped even when this one then returns false.
    bellParts.clear();
    if (!bellLayoutProblem(items).empty()) return false;
    // Layer n draws ranges[n - 1], so the layer may equal the range count but not exceed it. The
    // whole list is tested before the first node is made, so a failure leaves no half-built tree.
    for (int32_t i = 0; i < BellPartCount; ++i)
        if (items[size_t(i)].layer < 1 || size_t(items[size_t(i)].layer) > ranges.size()) return false;
    bellParts.reserve(BellPartCount);
    for (int32_t i = 0; i < BellPartCount; ++i) {
        const SceneItem& item = items[size_t(i)];
        const int32_t layer = item.layer;
        Ref<Node> part(new SubModel(ranges[size_t(layer - 1)]));
        part->name = item.name;
        part->mask = CaptureMask;
        Transform& t = part->transform;
        t.mode = TransformMode::Position;
        if (item.positionAnimated && item.rotationAnimated) {
            t.mode |= TransformMode::Rotation;
            part->addController(Ref<Controller>(new PositionRotationController(item.channels)));
        } else if (item.positionAnimated) {
            part->addController(Ref<Controller>(new PositionController(item.channels)));
        } else if (item.rotationAnimated) {
            t.mode |= TransformMode::Rotation;
            part->addController(Ref<Controller>(new RotationController(item.channels)));
        }
        // The position at beat 0. It is the lasting place of a part without an animated position;
        // for the others the controller attached above supplies it from then on.
        t.position = Vector3(atZero(item, 0), atZero(item, 1), atZero(item, 2));
        t.pivot = item.pivot;
        // Only a body or crown hanging from the model swings about its pivot.
        if (item.parentIndex == -1 && layer < FirstRingLayer) t.mode |= TransformMode::Pivot;
        if (layer == SpikeLayer) {
            // The 3 agrees with what SpikeShakeController writes at rest: a strength of 0 gives 0
            // * 0.01 + 3. Change both together, since the controller overwrites this scale on its
            // updates.
            t.mode |= TransformMode::Scale;
            t.scale = t.scale * 3.0f;
            part->addController(Ref<Controller>(new SpikeShakeController(spikeEnvelope)));
        } else if (layer >= FirstRingLayer) {
            t.mode |= TransformMode::Scale;
            // Layers 3, 4 and 5 take envelopes 0, 1 and 2. Layer 6 went to the branch above, so
            // the index stays inside the array of three.
            part->addController(Ref<Controller>(new RingShakeController(ringEnvelopes[size_t(layer - FirstRingLayer)])));
        }
        part->addController(Ref<Controller>(new StartStopController(captureStart(i, layer), captureEnd(i, layer))));
        bellParts.push_back(part);
    }
    // A part becomes its parent's first child, or follows the first child directly.
    for (int32_t i = 0; i < BellPartCount; ++i) {
        // Linking needs a second pass because an item may name a parent that comes later in the
        // list, whose node would not exist yet in the first loop.
        const int32_t parentIndex = items[size_t(i)].parentIndex;
        const Ref<Node>& parent = parentIndex == -1 ? model : bellParts[size_t(parentIndex)];
        // Siblings therefore do not end up in item order: parts A, B and C added in turn under one
        // parent stand as A, C, B.
        if (!parent->firstChild)
            interpose(parent, bellParts[size_t(i)]);
        else
            insertSibling(parent->firstChild, bellParts[size_t(i)], false);
    }
    return true;
}

// Items 0-18 start at 128 and item 19 at 192; the layer plays no role in the start.
float Churchbells::captureStart(int32_t item, int32_t) { return item < SphereItem ? PinStart : SphereStart; }

// The item is tested along with the layer, so spikes on item 19 would still last to 400 instead of
// ending at 192, the beat they start on. For items 0-18 a spike part ends at 192 and any other
// layer at 400.
float Churchbells::captureEnd(int32_t item, int32_t layer) {
    return item < SphereItem && layer == SpikeLayer ? SphereStart : SphereEnd;
}

Ref<Scene> Churchbells::createScene() {
    if (!openPart()) return nullptr;
    // Set before buildBellParts runs: each shake controller copies its envelope reference when
    // constructed, so a later assignment here would not reach it.
    ringEnvelopes = {envelope(ChurchbellsData::Ring0), envelope(ChurchbellsData::Ring1),
                     envelope(ChurchbellsData::Ring2)};
    spikeEnvelope = envelope(ChurchbellsData::Spike);

    const Ref<Mesh>& bell = MeshRegistry::get(BellMesh);
    if (!hasRanges(bell, BellLayerCount)) {
        fail(BellMesh, "does not hold the bell's six drawable ranges");
        return nullptr;
    }
    // buildBellParts repeats this test but returns only false; asking here first gives the load
    // report the item and the reason.
    const std::string problem = bellLayoutProblem(sceneReader().sceneItems());
    if (!problem.empty()) {
        fail(sceneFile, problem);
        return nullptr;
    }

    Ref<Program> captureProgram = ProgramRegistry::get("pincushion/pincushion_coord");
    if (!captureProgram) {
        fail("pincushion/pincushion_coord", "is not a program");
        return nullptr;
    }
    // Made ahead of buildTree, which sizes the pin lists and the grids' draws from its width and
    // height.
    pincushion = new Pincushion;
    if (!pincushion->init(captureProgram)) {
        fail("pincushion", "the pin screen's target is missing");
        return nullptr;
    }

    Ref<Node> root = createRoot();
    // Has to come before the capture camera is inserted below, which uses currentCamera as its
    // anchor in the tree.
    if (!createCameras(root)) return nullptr;
    // Behind the scene's cameras, so the scene update keeps its view matrix current.
    pincushionCamera = new Camera(45.0f, 1.0f, 256.0f);
    pincushionCamera->transform.mode = TransformMode::Position | TransformMode::Rotation;
    pincushionCamera->transform.position = Vector3(0.0f, 0.0f, 20.0f);
    pincushionCamera->transform.rotation = Vector3(0.0f, 0.0f, 0.0f);
    insertSibling(currentCamera, pincushionCamera, true);
    // The scene always has a light, whatever the file holds.
    insertSibling(root, Ref<Node>(new AmbientLight(Vector3(1.0f, 1.0f, 1.0f), 0.0f)), true);
    if (!createLights(root)) return nullptr;

    captureProgramNode = new ProgramNode(captureProgram);
    captureProgramNode->mask = CaptureMask;
    // Drawn only by the capture, which switches it on around its own pass.
    captureProgramNode->enabled = false;
    addChild(root, captureProgramNode);
    // This node is the parent of the bell parts whose parentIndex is -1.
    Ref<Node> bellModel(new Model(bell));
    bellModel->mask = CaptureMask;
    addChild(captureProgramNode, bellModel);
    if (!buildBellParts(sceneReader().sceneItems(), bell->ranges, bellModel)) {
        fail(BellMesh, "has no range for a layer the bell's parts are drawn with");
        return nullptr;
    }

    if (!buildTree(root)) return nullptr;
    return closePart(root);
}

// Builds one grid with its near and far draws. A missing program or range gives back an empty
// PinGrid, which buildTree recognises by its null node. The pin lists must already be created,
// because their textures are bound into the sampler sets here.
Churchbells::PinGrid Churchbells::buildGrid(const Ref<Node>& root, const char* programName, int32_t nearRange,
                                            int32_t farRange, float start, float end) {
    Ref<Program> program = ProgramRegistry::get(programName);
    const Ref<Mesh>& mesh = MeshRegistry::get(PinMesh);
    // The highest range index plus one is the number needed: the pins, with ranges 0 and 4, need
    // five ranges, and the spheres, with 1 and 5, need six.
    if (!program || !hasRanges(mesh, std::max(nearRange, farRange) + 1)) return {};
    PinGrid grid;
    grid.node = new ProgramNode(program);
    grid.node->transform.mode = TransformMode::Scale;
    grid.node->transform.scale = Vector3(GridScale, GridScale, GridScale);
    grid.node->addController(Ref<Controller>(new StartStopController(start, end)));
    // Without pins the grid is built (its programs keep their settings) but never drawn.
    if (effects().on(Effect::Pins)) addChild(root, grid.node);
    Ref<Node> model(new VAOModel(createVertexArray(program, mesh)));
    addChild(grid.node, model);
    // The near and the far shapes, each drawing the cells of its list.
    const int32_t cells = pincushion->width * pincushion->height;
    // The two draws share the model's vertex array and differ in mesh range and in the list bound
    // as "pin_order". The instance count given here is the upper limit, one per cell;
    // listFramePins sets the real one each frame.
    for (int32_t far = 0; far < 2; ++far) {
        Ref<SamplerSet> samplerSet = buildListedSamplerSet(
            program,
            {{"pincushion_coord", "pincushion_coord"}, {"1375-diffuse.jpg", "diffuse"}, {"white.png", "specular"}},
            (far ? farPins : nearPins).texture, "pin_order");
        Ref<Node> samplers(new SamplerSetNode(samplerSet));
        addChild(model, samplers);
        Ref<InstancedSubModel> draw(new InstancedSubModel(mesh->ranges[size_t(far ? farRange : nearRange)], cells));
        addChild(samplers, draw);
        (far ? grid.farDraw : grid.nearDraw) = draw;
    }
    // The grid's size never changes while the show runs: the programs keep it from now on.
    const float texelSize[4] = {pincushion->widthF, pincushion->heightF, pincushion->invWidth, pincushion->invHeight};
    program->setConstant("pincushion_texel_size", texelSize, 4);
    return grid;
}

bool Churchbells::buildTree(const Ref<Node>& root) {
    const int32_t cells = pincushion->width * pincushion->height;
    // Each list has room for the whole grid, since every cell may land in the same one when the
    // camera is very near or very far.
    if (!nearPins.create(cells) || !farPins.create(cells)) return fail("pincushion", "the pin lists cannot be made");
    pinGrid = buildGrid(root, "pincushion/pincushion", PinRange, FarPinRange, PinStart, SphereStart);
    sphereGrid = buildGrid(root, "pincushion/spheres", SphereRange, FarSphereRange, SphereStart, SphereEnd);
    pinProgramNode = pinGrid.node;
    sphereProgramNode = sphereGrid.node;
    if (!pinProgramNode || !sphereProgramNode) return fail(PinMesh, "the pin screen's programs or shapes are missing");

    Ref<Program> towerProgram = ProgramRegistry::get("deferred/geometry_dot3");
    const Ref<Mesh>& tower = MeshRegistry::get(TowerMesh);
    if (!towerProgram || !hasRanges(tower, 2)) return fail(TowerMesh, "the tower cannot be drawn");
    Ref<Node> towerNode(new ProgramNode(towerProgram));
    addChild(root, towerNode);
    Ref<Node> model(new VAOModel(createVertexArray(towerProgram, tower)));
    addChild(towerNode, model);
    // Both ranges of the tower get the same four textures. No StartStopController is attached, so
    // unlike the grids the tower is given no beat window here.
    for (int32_t range = 0; range < 2; ++range) {
        Ref<Node> samplers(new SamplerSetNode(buildSamplerSet(towerProgram, {{"metal-detail.jpg", "detail"},
                                                                             {"metal2-diff.jpg", "diffuse"},
                                                                             {"metal2-spec.jpg", "specular"},
                                                                             {"metal2-dot3.jpg", "bump"}})));
        addChild(model, samplers);
        addChild(samplers, Ref<Node>(new SubModel(tower->ranges[size_t(range)])));
    }
    return true;
}

void Churchbells::render(Device& device, float beat, float frameTime) {
    // The capture carries world positions into the pin grid's own space.
    if (effects().on(Effect::Pins)) {
        // The pin grid's matrix serves the spheres too, as buildGrid gives both the same scale. At
        // a GridScale of 0.25 the inverse multiplies by 4, so a world x of 2 becomes 8 grid units.
        pincushion->textureMatrix = pinProgramNode->transform.localMatrix.inverse();
        captureProgramNode->enabled = true;
        pincushion->render(*pincushionCamera, device, *scene);
        // The capture draws into its own small target, so the backbuffer and its size are bound
        // again before the lit scene is drawn.
        device.bindDefaultFramebuffer(pincushion->backbufferWidth, pincushion->backbufferHeight);
        captureProgramNode->enabled = false;
    }

    camera = currentCamera;
    // Must precede the deferred render, which draws with the instance counts and switches set
    // here. With the pins off the grids are not in the tree, so stale lists do no harm.
    if (effects().on(Effect::Pins)) listFramePins();
    DeferredScene::render(device, beat, frameTime);
    renderComposite(device, beat);
}

void Churchbells::listPins(int32_t width, int32_t height, const Vector3& eye, float pixelsAtUnit, float farPixels,
                           const Frustum& frustum, InstanceList& near, InstanceList& far) {
    near.clear();
    far.clear();
    const float halfWidth = 0.5f * float(width), halfHeight = 0.5f * float(height);
    // A cell's whole pin or sphere lies within this of its axis (the widest sphere within 0.72 cells).
    const float radius = 0.75f * PinSpacing;
    // Cells from this far from the eye on are at most farPixels wide.
    const float farDistance = PinSpacing * pixelsAtUnit / farPixels;
    // Compared squared to spare a square root per cell. With pixelsAtUnit 900 and farPixels 4.5
    // the limit is 0.75 * 900 / 4.5 = 150 units, or 22500 squared.
    const float farSquared = farDistance * farDistance;
    // Each cell is pushed at most once, so capping the cells at the smaller capacity keeps both
    // lists from overflowing; cells beyond the cap are left out.
    const int32_t count = std::min(width * height, std::min(near.capacity(), far.capacity()));
    for (int32_t cell = 0; cell < count; ++cell) {
        // Centres the grid on the origin. In a grid 4 wide and 4 high, cell 5 is column 1, row 1,
        // and both coordinates are (1 + 0.5 - 2) * 0.75 = -0.375.
        const float x = (float(cell % width) + 0.5f - halfWidth) * PinSpacing;
        const float y = (float(cell / width) + 0.5f - halfHeight) * PinSpacing;
        // Tests the full reach of a pin, not its present height, so a pin whose foot is off screen
        // is kept while its tip might show.
        if (!frustum.intersectsCapsule(Vector3(x, y, -PinReachBack), Vector3(x, y, PinReachFront), radius)) continue;
        // The distance is taken to the cell on the board at z = 0, so its z part is just eye.z;
        // the sign does not matter once squared.
        const Vector3 d(x - eye.x, y - eye.y, eye.z);
        if (d.dot(d) >= farSquared)
            far.push(cell);
        else
            near.push(cell);
    }
}

void Churchbells::listFramePins() {
    const Camera& eye = *currentCamera;
    const Matrix4 projection = frameProjection(eye);
    // Only the pin grid's matrix is used, though the lists feed the spheres as well. Moving or
    // scaling one grid alone would cull and sort the other wrongly.
    const Matrix4 gridToView = eye.viewMatrix * pinGrid.nearDraw->transform.worldMatrix;
    // The eye is the origin of view space, so carrying that origin back through the inverse gives
    // its place in grid units.
    const Vector3 eyeInGrid = gridToView.inverse().transformPoint(Vector3(0.0f, 0.0f, 0.0f));
    // One grid unit at unit distance spans projection[1][1] / 2 of the frame's height; the grid's
    // scale in the view is taken out by measuring the eye in grid units.
    const float pixelsAtUnit = projection(1, 1) * 0.5f * float(pincushion->backbufferHeight);
    // For example, projection(1, 1) = 2 and a height of 1080 give 1080 pixels at unit distance, so
    // cells go to the far list from 0.75 * 1080 / 4.5 = 180 grid units on, which is 45 world
    // units.
    listPins(pincushion->width, pincushion->height, eyeInGrid, pixelsAtUnit, FarCellPixels,
             Frustum::fromClipMatrix(projection * gridToView), nearPins, farPins);
    nearPins.upload();
    farPins.upload();
    for (PinGrid* grid : {&pinGrid, &sphereGrid}) {
        grid->nearDraw->enabled = nearPins.size() > 0;
        // An empty list is handled by switching its draw off; the instance count still stays at 1
        // or more.
        grid->nearDraw->instanceCount = std::max(nearPins.size(), 1);
        grid->farDraw->enabled = farPins.size() > 0;
        grid->farDraw->instanceCount = std::max(farPins.size(), 1);
    }
}

}  // namespace selvara
