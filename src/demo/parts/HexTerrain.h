#pragma once
// The show's sixth part (beats 498 to 562): the night terrain tiled with hexagons that ripple and
// light up in a wave on every beat, spikes rising out of the steep and high ground from beat 530,
// two viruses flying along paths of the scene file (drawn lit, then again as glowing shells) with
// 2048 light sprites strung along their paths, a sky dome, and from beat 530 a pin screen whose pins
// rise into the relief of an animal that is never drawn itself: it is captured every frame, twisted
// by a vortex, through the active camera. The pins are drawn only on frames that captured: before
// the first capture the shared pin target still holds an earlier part's picture.
//
// Tile and spike placements come from "data/models/terrain_hex-1.hexa" through the buffer textures
// "hexterrain_data" and "hexterrain_spikes"; their motion is the shaders', driven by "time". The scene
// file must hold item 1 (the animal) and items 11 and 12 (the virus paths, each with position keys
// spanning time); the load checks this and fails with a recorded reason otherwise. The pin program
// lays its field on the floor of the spike room, under this terrain's ground; item 0's transform
// stands the field up where this part's cameras look at it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "demo/parts/HexTerrainItems.h"
#include "demo/parts/HexagonPlacements.h"
#include "demo/parts/PartScene.h"
#include "demo/parts/VirusShellPass.h"
#include "effects/ParticleSystem.h"
#include "effects/Pincushion.h"
#include "effects/SkyDome.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/core/Ref.h"
#include "engine/gpu/Mesh.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/Texture.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/InstanceList.h"
#include "engine/scene/Model.h"
#include "engine/scene/StateNodes.h"
#include "render/SpritePass.h"

namespace selvara {

class HexTerrain : public PartScene {
public:
    // Scene items the part takes transforms and paths from.
    static constexpr int32_t PinScreenItem = HexTerrainItems::PinScreen;
    static constexpr int32_t AnimalItem = HexTerrainItems::Animal;
    static constexpr int32_t FirstVirusItem = HexTerrainItems::FirstVirus;
    static constexpr int32_t VirusCount = HexTerrainItems::VirusCount;
    static constexpr int32_t SpritesPerPath = 1024;
    static constexpr int32_t SpriteCount = SpritesPerPath * VirusCount;
    // The pin screen captures, and the spikes rise, from here.
    static constexpr float PinScreenBeat = 530.0f;
    static constexpr float SpikesEndBeat = 564.0f;
    // The capture camera's planes while it captures, and the part's lens otherwise.
    static constexpr float CaptureNearPlane = 0.1f;
    static constexpr float CaptureFarPlane = 64.0f;
    // Pins nearly fill their cells, so the animal reads as a closed relief rather than a dot grid.
    static constexpr float PinBoxScale = 0.85f;
    static constexpr float VortexParams[4] = {20.0f, 0.0f, 20.0f, 0.0f};

    HexTerrain();
    ~HexTerrain() override;

    void update(float beat, float frameTime) override;
    void render(greyfern::Device& device, float beat, float frameTime) override;
    void renderAfterLights(greyfern::Device& device, const greyfern::Matrix4& view, float beat) override;
    greyfern::Ref<greyfern::Scene> createScene() override;

    // The steps that need no GL context.

    // Whether the frame at the beat captures the animal (and shows the pins): strictly after 530.
    static bool capturesAt(float beat) { return beat > PinScreenBeat; }
    // The "time" of the tile and the spike programs: the spikes run a quarter turn behind.
    static float tileTime(float beat) { return beat; }
    static float spikeTime(float beat) { return beat - 1.5707964f; }
    // Whether an item can lead sprites: X, Y and Z position channels, X with two keys or more and its
    // first key earlier than its last.
    static bool isSpritePath(const greyfern::SceneItem& item);
    // Records along the item's position from X's first key time t0 to its last t1, evenly in time:
    // position, zeros, size 0.2, the sample's time, brightness 0.125. The item must be a sprite path.
    static void fillPathSprites(std::span<ParticleRecord> records, const greyfern::SceneItem& item);
    // The SpriteCount records: SpritesPerPath along each virus item's path, item 11's first. The items
    // must be sprite paths.
    static void fillSprites(std::span<ParticleRecord> records, const std::vector<greyfern::SceneItem>& items);

    // A sphere holding everything a tile's or a spike's program can make of the instance at any beat
    // (hexterrain.vs, spikes.vs): the lift, the swell and the sway included.
    struct InstanceBound {
        greyfern::Vector3 centre;
        float radius = 0.0f;
    };
    static InstanceBound tileBound(const HexagonInstance& tile);
    static InstanceBound spikeBound(const HexagonInstance& spike);
    // The instances whose bound reaches into the frustum, in their own order (the draw keeps the order
    // of the full list, so what shows is drawn exactly as before).
    static void listVisible(std::span<const InstanceBound> bounds, const greyfern::Frustum& frustum,
                            greyfern::InstanceList& list);

    // Read from the data file.
    float terrainParams[5][4] = {};
    greyfern::Ref<Pincushion> pincushion;
    greyfern::Ref<greyfern::ProgramNode> pinCaptureNode;
    greyfern::Ref<greyfern::InstancedSubModel> pinBoxes;
    // The current camera, whose planes the capture narrows for the capture only.
    greyfern::Ref<greyfern::Camera> captureCamera;
    std::vector<greyfern::Ref<greyfern::Node>> virusNodes;
    greyfern::Ref<ParticleSystem> particleSystem;
    // "terrain/particle" over the sprite records.
    SpritePass particlePass;
    // The distance between neighbouring sprite records, the sprite program's "spacing".
    float sparkSpacing = 0.0f;
    greyfern::Ref<SkyDome> skyDome;

    int32_t tileCount = 0;
    int32_t spikeCount = 0;
    // The tile and spike draws take only the instances the camera can see, listed every frame into
    // the programs' "hexagon_order".
    greyfern::Ref<greyfern::InstancedSubModel> tiles;
    greyfern::Ref<greyfern::InstancedSubModel> spikes;
    std::vector<InstanceBound> tileBounds;
    std::vector<InstanceBound> spikeBounds;
    greyfern::InstanceList visibleTiles;
    greyfern::InstanceList visibleSpikes;
    // The programs render sets uniforms on, resolved once at load.
    greyfern::Ref<greyfern::Program> tileProgram;
    greyfern::Ref<greyfern::Program> spikeProgram;
    greyfern::Ref<greyfern::Program> terrainProgram;
    greyfern::Ref<greyfern::Program> pinProgram;
    greyfern::Ref<greyfern::Program> captureProgram;
    // The pin screen's program node: drawn only on frames that captured.
    greyfern::Ref<greyfern::ProgramNode> pinNode;

    // The placement file createScene reads; beside the executable unless a caller points it elsewhere.
    std::string placementFile;

private:
    bool readHexagonPlacements();
    bool checkSceneItems();
    bool buildTree(const greyfern::Ref<greyfern::Node>& root);
    bool buildVirusPass();
    bool buildSprites();
    void setFrameUniforms(greyfern::Device& device, float beat);
    void capturePinScreen(greyfern::Device& device, float beat);
    void listVisibleInstances();

    VirusShellPass virusShells;
};

}  // namespace selvara
