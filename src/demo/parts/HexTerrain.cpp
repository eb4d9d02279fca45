/*
 * Builds and draws one demo part: a deferred scene of terrain, instanced hexagon tiles and spikes,
 * a pin screen fed by a captured animal, virus bodies with shells, and sprites laid along the
 * virus paths. createScene reads the placements and the part data first, then makes the capture,
 * the sky and the node tree, and returns null as soon as a stage fails. The placements go to the
 * GPU once, and each frame only a list of visible indices is rebuilt from bounds computed at load.
 * A frame runs in a fixed order: the pin capture, which borrows the view camera and changes its
 * planes, then uniforms, culling, the deferred render and the composite.
 */
#include "demo/parts/HexTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "demo/SharedLists.h"
#include "demo/parts/HexagonPlacements.h"
#include "demo/parts/PartHelpers.h"
#include "effects/TrailSpacing.h"
#include "engine/animation/Controllers.h"
#include "engine/core/Assert.h"
#include "engine/core/LoadReport.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Scene.h"
#include "render/Uniforms.h"

using namespace greyfern;

namespace selvara {

namespace {

// LightWave light type t becomes map[t]: spot lights (2) turn into projectors of the lattice image.
constexpr int32_t LightTypeMap[] = {0, 1, 5, 3, 4, 5, 6};
// Sprite record floats: size, the beat the sprite was laid at, brightness.
constexpr float SpriteSize = 0.2f;
constexpr float SpriteBrightness = 0.125f;

// The placement list in a buffer object on the texture-buffer target behind an RGBA32F buffer texture,
// registered under the name unless the name is taken.
bool uploadInstances(const std::vector<HexagonInstance>& instances, const char* name) {
    Ref<TextureBuffer> texture = TextureBuffer::fromData(instances.data(), instances.size() * sizeof(HexagonInstance));
    if (!texture) return false;
    if (!TextureRegistry::contains(name)) TextureRegistry::add(name, texture);
    return true;
}

// The registered mesh, when it has at least `ranges` ranges.
const Ref<Mesh>* meshWithRanges(const char* name, size_t ranges) {
    const Ref<Mesh>& mesh = MeshRegistry::get(name);
    // Callers index ranges directly afterwards, for example ranges[2] of the pin mesh after asking
    // for 3, so this check is what keeps those accesses in bounds.
    if (mesh && mesh->ranges.size() >= ranges) return &mesh;
    LoadReport::problem(name, "is missing or has fewer than " + std::to_string(ranges) + " ranges");
    return nullptr;
}

// Returns a null Ref after reporting, so a caller can look up several programs, have each missing
// one reported, and only then give up, as buildTree does.
Ref<Program> registeredProgram(const char* name) {
    const Ref<Program>& found = ProgramRegistry::get(name);
    if (!found) LoadReport::problem(name, "program is not registered");
    return found;
}

}  // namespace

HexTerrain::HexTerrain()
    : PartScene(PartId::HexTerrain, HexTerrainData::Layout),
      placementFile(partDataPath(TerrainHexagons)) {
    drawLightParticles = true;
    clearColour[0] = clearColour[1] = clearColour[2] = 0.0f;
    clearColour[3] = 1.0f;
    radiusScale = 0.05f;
}

HexTerrain::~HexTerrain() = default;

// Guards fillPathSprites, which dereferences all three position channels and takes its time range
// from x alone. That is why y and z may hold a single key while x needs at least two.
bool HexTerrain::isSpritePath(const SceneItem& item) {
    for (int32_t c = 0; c < 3; ++c)
        if (!item.channels[c] || item.channels[c]->keyCount() == 0) return false;
    const Envelope& x = *item.channels[0];
    // The strict comparison also turns away an x channel whose keys all share one time, which
    // would put every sprite of the path on the same spot.
    return x.keyCount() >= 2 && x.firstKey()->time < x.lastKey()->time;
}

// Spreads the records evenly in time over the x channel's keys, both ends included, so sprites lie
// closer together where the path moves slowly. With keys from 10 to 20 and five records, t takes
// the values 10, 12.5, 15, 17.5 and 20. The item must have passed isSpritePath.
void HexTerrain::fillPathSprites(std::span<ParticleRecord> records, const SceneItem& item) {
    const Envelope& x = *item.channels[0];
    const Envelope& y = *item.channels[1];
    const Envelope& z = *item.channels[2];
    const float t0 = x.firstKey()->time;
    const float t1 = x.lastKey()->time;
    const size_t count = records.size();
    for (size_t i = 0; i < count; ++i) {
        // A single record would divide by zero here, so it takes the start time instead.
        const float t = t0 + (count > 1 ? float(i) / float(count - 1) : 0.0f) * (t1 - t0);
        float* v = records[i].values;
        v[0] = x.evaluate(t);
        v[1] = y.evaluate(t);
        v[2] = z.evaluate(t);
        // The six floats between the position and the size are not used for paths, and zeroing
        // them keeps old contents of the record out of the upload.
        for (int32_t k = 3; k < 9; ++k) v[k] = 0.0f;
        v[9] = SpriteSize;
        v[10] = t;
        v[11] = SpriteBrightness;
    }
}

// Path k fills the block of records starting at k * SpritesPerPath. buildSprites passes the same
// block length to trailSpacing, so the two must change together. SpriteCount has to cover
// VirusCount blocks, since the subspans are cut by that product.
void HexTerrain::fillSprites(std::span<ParticleRecord> records, const std::vector<SceneItem>& items) {
    GF_ASSERT(records.size() >= size_t(SpriteCount) && items.size() >= size_t(FirstVirusItem + VirusCount));
    for (int32_t k = 0; k < VirusCount; ++k)
        fillPathSprites(records.subspan(size_t(k * SpritesPerPath), size_t(SpritesPerPath)),
                        items[size_t(FirstVirusItem + k)]);
}

// The sphere is in placement space, before the model's world matrix, and must enclose everything
// the vertex shader can do to the tile. If the shader's figures grow and these do not, tiles
// vanish at the screen edges while still partly in view.
HexTerrain::InstanceBound HexTerrain::tileBound(const HexagonInstance& tile) {
    // hexterrain.vs: the prism (circumradius 1, y 0..1) spans FOOTPRINT x scale across and at most
    // THICKNESS x 2.5 + LIFT + SINK along its axis, all turned about the placement.
    const float size = std::fabs(tile.position[3]);
    InstanceBound bound;
    bound.centre = Vector3(tile.position[0], tile.position[1], tile.position[2]);
    // The footprint grows with the scale, while thickness and lift stop growing at scale 1. Scale
    // 1 gives 0.86 + 0.4 + 0.9 + 0.17 = 2.33, and scale 2 gives 1.72 + 0.4 + 0.9 + 0.17 = 3.19.
    // The last 0.05 is slack.
    bound.radius = 0.86f * size + 0.16f * 2.5f * std::min(size, 1.0f) + 0.9f * std::min(size, 1.0f) + 0.12f + 0.05f;
    return bound;
}

HexTerrain::InstanceBound HexTerrain::spikeBound(const HexagonInstance& spike) {
    // spikes.vs: the cone (base radius 0.35, y 0..3) is WIDTH x scale across, rises at most
    // scale x (0.5 + y / 50 + 0.4) x 1.18 times its own height and sways by up to 0.36 x that.
    const float size = std::fabs(spike.position[3]);
    // 0.9 is the sum of the shader's 0.5 and 0.4. The absolute value keeps the height, and so the
    // radius, from going negative for placements below y = -45.
    const float height = size * std::fabs(0.9f + spike.position[1] / 50.0f) * 1.18f;
    InstanceBound bound;
    bound.centre = Vector3(spike.position[0], spike.position[1], spike.position[2]);
    // Width, sway, the cone's own height of 3 and a little slack are simply added, which
    // overestimates but never cuts a spike off. Scale 1 at y = 0 has a height factor of 1.062, so
    // the radius is 0.56 + 0.38 + 3.19 + 0.05, about 4.18.
    bound.radius = 0.35f * 1.6f * size + 0.36f * height + 3.0f * height + 0.05f;
    return bound;
}

// The frustum must be in the same space as the bounds. What is pushed is the placement index, so
// bounds[i] has to describe placement i.
void HexTerrain::listVisible(std::span<const InstanceBound> bounds, const Frustum& frustum, InstanceList& list) {
    list.clear();
    // Bounds beyond the list's capacity are not tested, so the loop cannot push more than the list
    // holds.
    const size_t count = std::min(bounds.size(), size_t(list.capacity()));
    for (size_t i = 0; i < count; ++i)
        if (frustum.intersectsSphere(bounds[i].centre, bounds[i].radius)) list.push(int32_t(i));
}

// Fills everything the tiles and spikes need before any node exists: buildTree takes the instance
// counts and the list textures made here, and looks up the placement textures by the names
// registered here.
bool HexTerrain::readHexagonPlacements() {
    HexagonPlacements placements;
    if (!placements.read(placementFile)) {
        LoadReport::problem(placementFile, placements.problem);
        return false;
    }
    if (!uploadInstances(placements.tiles, "hexterrain_data") ||
        !uploadInstances(placements.spikes, "hexterrain_spikes")) {
        LoadReport::problem(placementFile, "placements cannot be uploaded");
        return false;
    }
    tileCount = int32_t(placements.tiles.size());
    spikeCount = int32_t(placements.spikes.size());
    // Cleared first so that a second call does not append to the old bounds, which would break the
    // match between index and placement.
    tileBounds.clear();
    spikeBounds.clear();
    tileBounds.reserve(placements.tiles.size());
    spikeBounds.reserve(placements.spikes.size());
    for (const HexagonInstance& tile : placements.tiles) tileBounds.push_back(tileBound(tile));
    for (const HexagonInstance& spike : placements.spikes) spikeBounds.push_back(spikeBound(spike));
    // Each list has room for its full placement count, so a view that sees everything still fits.
    if (!visibleTiles.create(tileCount) || !visibleSpikes.create(spikeCount)) {
        LoadReport::problem(placementFile, "the visible-instance lists cannot be made");
        return false;
    }
    return true;
}

// Runs before any item is indexed. buildTree and fillSprites use the virus items without checking
// them again.
bool HexTerrain::checkSceneItems() {
    const std::vector<SceneItem>& items = sceneReader().sceneItems();
    const int32_t needed = FirstVirusItem + VirusCount;
    if (int32_t(items.size()) < needed) {
        LoadReport::problem(sceneFile, "holds " + std::to_string(items.size()) + " items; the animal and the virus "
                                       "paths need " + std::to_string(needed));
        return false;
    }
    for (int32_t k = FirstVirusItem; k < needed; ++k) {
        if (isSpritePath(items[size_t(k)])) continue;
        LoadReport::problem(sceneFile, "item " + std::to_string(k) +
                                           " is no virus path (position keys spanning time are needed)");
        return false;
    }
    return true;
}

// The order matters. The capture program and the initialised pincushion must exist before
// buildTree, which makes a node from the one and reads the size of the other, and the cameras must
// exist before captureCamera is taken.
Ref<Scene> HexTerrain::createScene() {
    if (!readHexagonPlacements()) return nullptr;
    if (!openPart() || !checkSceneItems()) return nullptr;
    // Copied once from the part's float groups; setFrameUniforms sends these copies to the terrain
    // program every frame.
    for (int32_t g = 0; g < TerrainParams::Count; ++g)
        for (int32_t i = 0; i < 4; ++i) terrainParams[g][i] = floatGroup(g)[i];

    captureProgram = registeredProgram("pincushion/pincushion_coord2");
    if (!captureProgram) return nullptr;
    pincushion = new Pincushion;
    if (!pincushion->init(captureProgram)) {
        LoadReport::problem("pincushion", "the pin screen's capture cannot be initialised");
        return nullptr;
    }
    skyDome = new SkyDome;
    if (!skyDome->init()) {
        LoadReport::problem("dome-1.rmsh", "the sky dome cannot be initialised");
        return nullptr;
    }

    Ref<Node> root = createRoot();
    if (!createCameras(root)) return nullptr;
    captureCamera = currentCamera;
    if (!createLights(root, LatticeProjectorTexture, LightTypeMap)) return nullptr;
    if (!buildTree(root) || !buildVirusPass() || !buildSprites()) return nullptr;
    return closePart(root);
}

// Each drawn thing gets its own chain under a program node, holding samplers, vertex array and
// submodel, and the program nodes are siblings. All programs and meshes are looked up before the
// first node is made, so one load reports every missing resource and a failure leaves root
// untouched.
bool HexTerrain::buildTree(const Ref<Node>& root) {
    const std::vector<SceneItem>& items = sceneReader().sceneItems();
    terrainProgram = registeredProgram("terrain/terrain");
    tileProgram = registeredProgram("hexagons/hexterrain");
    spikeProgram = registeredProgram("hexagons/spikes");
    pinProgram = registeredProgram("pincushion/spikeroom");
    Ref<Program> virusProgram = registeredProgram("deferred/geometry");
    const Ref<Mesh>* terrain = meshWithRanges("terrain-1.rmsh", 1);
    const Ref<Mesh>* hexagon = meshWithRanges("hexagon-1.rmsh", 2);
    const Ref<Mesh>* animal = meshWithRanges("pinnedyr-1.rmsh", 1);
    const Ref<Mesh>* pins = meshWithRanges("pincushion_box-1.rmsh", 3);
    const Ref<Mesh>* virus = meshWithRanges("virus-1.rmsh", 1);
    if (!terrainProgram || !tileProgram || !spikeProgram || !pinProgram || !virusProgram || !terrain || !hexagon ||
        !animal || !pins || !virus)
        return false;

    // 1. The terrain.
    Ref<Node> terrainNode(new ProgramNode(terrainProgram));
    interpose(root, terrainNode);
    Ref<Node> terrainSamplers(new SamplerSetNode(buildTerrainSamplerSet(terrainProgram)));
    interpose(terrainNode, terrainSamplers);
    Ref<Node> terrainModel(new VAOModel(createVertexArray(terrainProgram, *terrain)));
    interpose(terrainSamplers, terrainModel);
    interpose(terrainModel, Ref<Node>(new SubModel((*terrain)->ranges[0])));

    // 2. The tiles.
    Ref<Node> tileNode(new ProgramNode(tileProgram));
    insertSibling(terrainNode, tileNode, false);
    // Two textures work together here: hexagon_order holds the indices that listVisible writes
    // each frame, and hexagon_data holds the placements they point to.
    Ref<Node> tileSamplers(new SamplerSetNode(buildListedSamplerSet(
        tileProgram, {{"hexagon2.jpg", "diffuse"}, {"hexterrain_data", "hexagon_data"}}, visibleTiles.texture,
        "hexagon_order")));
    interpose(tileNode, tileSamplers);
    Ref<Node> tileModel(new VAOModel(createVertexArray(tileProgram, *hexagon)));
    interpose(tileSamplers, tileModel);
    // The full count is only a starting value; listVisibleInstances replaces it with the number of
    // visible tiles.
    tiles = new InstancedSubModel((*hexagon)->ranges[0], tileCount);
    interpose(tileModel, tiles);

    // 3. The spikes, drawn from beat 530.
    Ref<Node> spikeNode(new ProgramNode(spikeProgram));
    // The beat window sits on the program node while culling switches the submodel below it, so
    // neither overwrites the other.
    spikeNode->addController(Ref<Controller>(new StartStopController(PinScreenBeat, SpikesEndBeat)));
    insertSibling(tileNode, spikeNode, false);
    Ref<Node> spikeSamplers(new SamplerSetNode(buildListedSamplerSet(
        spikeProgram, {{"white.png", "diffuse"}, {"hexterrain_spikes", "hexagon_data"}}, visibleSpikes.texture,
        "hexagon_order")));
    interpose(spikeNode, spikeSamplers);
    Ref<Node> spikeModel(new VAOModel(createVertexArray(spikeProgram, *hexagon)));
    interpose(spikeSamplers, spikeModel);
    spikes = new InstancedSubModel((*hexagon)->ranges[1], spikeCount);
    interpose(spikeModel, spikes);

    // 4. The hidden animal, drawn only by the capture.
    pinCaptureNode = new ProgramNode(captureProgram);
    pinCaptureNode->mask = 1;
    // capturePinScreen switches this node on for the length of the capture and off again, which
    // keeps the animal out of the main render.
    pinCaptureNode->enabled = false;
    insertSibling(spikeNode, pinCaptureNode, false);
    Ref<Node> animalModel(new Model(*animal));
    animalModel->mask = 1;
    interpose(pinCaptureNode, animalModel);
    Ref<Node> animalBody(new SubModel((*animal)->ranges[0]));
    animalBody->mask = 1;
    LightwaveSceneLoader::setupTransform(items[size_t(AnimalItem)], *animalBody);
    interpose(animalModel, animalBody);

    // 5. The pin screen.
    pinNode = new ProgramNode(pinProgram);
    insertSibling(pinCaptureNode, pinNode, false);
    // These values are fixed at build time, so the pincushion must already have its final size.
    const float texelSize[4] = {pincushion->widthF, pincushion->heightF, pincushion->invWidth, pincushion->invHeight};
    pinProgram->setConstant("pincushion_texel_size", texelSize, 4);
    Ref<Node> pinModel(new VAOModel(createVertexArray(pinProgram, *pins)));
    interpose(pinNode, pinModel);
    Ref<Node> pinSamplers(new SamplerSetNode(buildSamplerSet(
        pinProgram,
        {{"pincushion_coord", "pincushion_coord"}, {"metal2-diff.jpg", "diffuse"}, {"white.png", "specular"}})));
    interpose(pinModel, pinSamplers);
    // One box per capture texel: a 64 x 48 capture would make 3072 instances.
    pinBoxes = new InstancedSubModel((*pins)->ranges[2], pincushion->width * pincushion->height);
    LightwaveSceneLoader::setupTransform(items[size_t(PinScreenItem)], *pinBoxes);
    interpose(pinSamplers, pinBoxes);

    // 6. The two viruses.
    Ref<Node> virusNode(new ProgramNode(virusProgram));
    insertSibling(pinNode, virusNode, false);
    Ref<Node> virusSamplers(new SamplerSetNode(
        buildSamplerSet(virusProgram, {{"white.png", "diffuse"}, {"white.png", "specular"}})));
    interpose(virusNode, virusSamplers);
    Ref<Node> virusModel(new VAOModel(createVertexArray(virusProgram, *virus)));
    interpose(virusSamplers, virusModel);
    for (int32_t k = FirstVirusItem; k < FirstVirusItem + VirusCount; ++k) {
        Ref<Node> body(new SubModel((*virus)->ranges[0]));
        addChild(virusModel, body);
        // The bodies take their transforms from the same items whose channels fillSprites samples,
        // which is what keeps the sprites on the path of their virus.
        LightwaveSceneLoader::setupTransform(items[size_t(k)], *body);
    }
    // renderAfterLights hands this list to the shell pass. It is cleared so that bodies of an
    // earlier tree do not stay in it.
    virusNodes.clear();
    virusNodes.reserve(16);
    for (Ref<Node> child = virusModel->firstChild; child; child = child->nextSibling) virusNodes.push_back(child);
    // 7. The terrain is drawn last: what stands on it has filled the depth buffer by then, and the
    // terrain's costly shading is skipped where it is hidden.
    moveBehindSiblings(terrainNode);
    return true;
}

bool HexTerrain::buildVirusPass() { return virusShells.init(0); }

// The records must be filled before both the upload and the spacing measurement. Neither update
// nor render in this class rewrites them, so this runs once per scene.
bool HexTerrain::buildSprites() {
    particleSystem = new ParticleSystem;
    particleSystem->create(SpriteCount);
    fillSprites(particleSystem->particles, sceneReader().sceneItems());
    particleSystem->upload();
    sparkSpacing = trailSpacing(particleSystem->particles, size_t(SpritesPerPath));
    Ref<Program> sprites = registeredProgram("terrain/particle");
    if (!sprites) return false;
    Ref<SamplerSet> samplers =
        buildSamplerSet(sprites, {{"pointlight.png", "particle"}, {"normal_depth", "normal_depth"}});
    if (!addTrailRecords(*samplers, *sprites, particleSystem->particles, Streaks::On)) return false;
    return particlePass.init(sprites, particleSystem->buffer, samplers, SpriteCount, "spacing");
}

void HexTerrain::update(float beat, float frameTime) {
    PartScene::update(beat, frameTime);
    // Taken after the base update, so a change of camera made there reaches the capture in the
    // same frame.
    captureCamera = currentCamera;
}

void HexTerrain::render(Device& device, float beat, float frameTime) {
    // With the effect off or the beat outside the capture range, both the capture and the pin
    // screen are skipped.
    const bool capturing = capturesAt(beat) && effects().on(Effect::Pins);
    if (capturing) capturePinScreen(device, beat);
    // Before the first capture the pin target still holds whatever an earlier part left in it.
    pinNode->enabled = capturing;
    setFrameUniforms(device, beat);
    camera = currentCamera;
    // Has to come after the capture, which changes the camera's planes for a while, and before the
    // deferred render, which draws with the instance counts set here.
    listVisibleInstances();
    clearColour[0] = clearColour[1] = clearColour[2] = 0.0f;
    clearColour[3] = 1.0f;
    DeferredScene::render(device, beat, frameTime);
    renderComposite(device, beat);
}

void HexTerrain::listVisibleInstances() {
    // The projection is the one DeferredScene sets for the frame; the capture has given the camera
    // its own planes back by now.
    const Camera& eye = *currentCamera;
    const Matrix4 viewProjection = frameProjection(eye) * eye.viewMatrix;
    struct Draw {
        InstancedSubModel& model;
        const std::vector<InstanceBound>& bounds;
        InstanceList& list;
    };
    for (const Draw& draw : {Draw{*tiles, tileBounds, visibleTiles}, Draw{*spikes, spikeBounds, visibleSpikes}}) {
        // Including the model's world matrix puts the frustum into placement space, so the bounds
        // computed at load can be tested as they are, without transforming each centre and radius.
        listVisible(draw.bounds, Frustum::fromClipMatrix(viewProjection * draw.model.transform.worldMatrix), draw.list);
        draw.list.upload();
        // With nothing visible the submodel is switched off and keeps its old instance count,
        // which is not drawn; the next frame with a visible instance sets a new one.
        draw.model.enabled = draw.list.size() > 0;
        if (draw.model.enabled) draw.model.instanceCount = draw.list.size();
    }
}

// captureCamera is the same object as the view camera, so its near and far planes are only
// borrowed. Any early return added here would have to restore them, or culling and the main render
// would use the capture's range.
void HexTerrain::capturePinScreen(Device& device, float beat) {
    captureCamera->nearPlane = CaptureNearPlane;
    captureCamera->farPlane = CaptureFarPlane;
    device.bindProgram(captureProgram);
    setUniform4(*captureProgram, "vortex_params", VortexParams);
    setUniform(*captureProgram, "time", beat);
    device.unbindProgram();

    pinCaptureNode->enabled = true;
    pincushion->textureMatrix = Matrix4::identity();
    pincushion->render(*captureCamera, device, *scene);
    // The capture leaves its own target behind, so the default framebuffer and its size are bound
    // again before the frame goes on.
    device.bindDefaultFramebuffer(pincushion->backbufferWidth, pincushion->backbufferHeight);
    pinCaptureNode->enabled = false;

    captureCamera->nearPlane = lens.nearPlane;
    captureCamera->farPlane = lens.farPlane;
}

// Each program is bound before its values are set, because a plain GL uniform call acts on the
// program currently in use.
void HexTerrain::setFrameUniforms(Device& device, float beat) {
    // The geometry pass draws with these values; each program keeps them.
    device.bindProgram(tileProgram);
    setUniform(*tileProgram, "time", tileTime(beat));
    device.unbindProgram();
    device.bindProgram(spikeProgram);
    setUniform(*spikeProgram, "time", spikeTime(beat));
    device.unbindProgram();
    device.bindProgram(terrainProgram);
    setUniform4(*terrainProgram, "grassParams", terrainParams[TerrainParams::Grass]);
    setUniform4(*terrainProgram, "dirtParams", terrainParams[TerrainParams::Dirt]);
    setUniform4(*terrainProgram, "rockParams", terrainParams[TerrainParams::Rock]);
    setUniform4(*terrainProgram, "snowParams", terrainParams[TerrainParams::Snow]);
    setUniform4(*terrainProgram, "mapStrength", terrainParams[TerrainParams::MapStrength]);
    device.unbindProgram();
    device.bindProgram(pinProgram);
    // Sent every frame, even while the pin screen is off, since another user of the shared program
    // may have left different values in it.
    setUniform(*pinProgram, "boxScale", PinBoxScale);
    // Pin (i, j) reads texel (i, j): the capture is the grid (the program is shared with SpikeRoom).
    setUniform(*pinProgram, "projectedCapture", 0.0f);
    device.unbindProgram();
}

void HexTerrain::renderAfterLights(Device& device, const Matrix4& view, float beat) {
    skyDome->render(device, view, invViewport);
    virusShells.draw(device, view, virusNodes, invViewport, projCoeffs);
    if (effects().on(Effect::Trails)) {
        SpritePass::Frame frame = spriteFrame(view, beat);
        // The spacing was measured from the records in buildSprites, and as those do not change,
        // the same number serves every frame.
        frame.value = sparkSpacing;
        particlePass.draw(device, frame);
    }
}

}  // namespace selvara
