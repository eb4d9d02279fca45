#pragma once
// The show's fifth part (beats 434 to 498), its fullest section: twelve viruses fly low over the
// textured terrain under the sky dome, each carrying a blue-white cube light whose lattice sweeps the
// ground, each drawn into the G-buffer and again as a glowing shell into the lit image, each leaving
// a trail of 256 glowing particles along its path. The cameras fly with them.
//
// The part runs its own scene clock: two envelopes of the data file shift and stretch scene time
// against the music, sceneTime(beat) = (offset(beat) + beat - 434) * scale(beat) + 434, and the
// scene, its lights and everything drawn after the lights run on it; the camera choice and the
// composite's gamma stay on the beat. The composite's motion blur is fed with the camera's movement
// over the last 1/30 beat of the scene clock. Every value is a function of the beat alone, so the
// same beat gives the same frame in any order.
//
// Items 1 to 12 of the scene file must be the viruses: object layers of "virus-1.rmsh" without a
// parent, each with position channels whose x channel runs from t0 to a later t1. The load checks
// this and fails with the reason recorded.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "demo/parts/PartScene.h"
#include "demo/parts/VirusShellPass.h"
#include "effects/ParticleSystem.h"
#include "effects/SkyDome.h"
#include "engine/animation/Envelope.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/core/Ref.h"
#include "engine/gpu/Mesh.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/scene/Node.h"
#include "render/SpritePass.h"

namespace selvara {

class LightShow : public PartScene {
public:
    static constexpr int32_t VirusCount = 12;
    // Scene items [FirstVirusItem, FirstVirusItem + VirusCount) are the viruses.
    static constexpr int32_t FirstVirusItem = 1;
    static constexpr int32_t TrailLength = 256;
    static constexpr int32_t ParticleCount = VirusCount * TrailLength;
    // The beat the scene clock is anchored at: the part's first beat.
    static constexpr float ClockOrigin = 434.0f;
    // How far back on the scene clock the motion blur looks: 1/30 beat.
    static constexpr float MotionBlurInterval = 0.033333335f;

    LightShow();
    ~LightShow() override;

    void update(float beat, float frameTime) override;
    void render(greyfern::Device& device, float beat, float frameTime) override;
    void renderAfterLights(greyfern::Device& device, const greyfern::Matrix4& view, float time) override;
    greyfern::Ref<greyfern::Scene> createScene() override;

    // (offset + beat - 434) * scale + 434.
    static float sceneTime(float offset, float scale, float beat);
    // The scene clock at the beat from the two envelopes (offset 0 and scale 1 where one is missing).
    float sceneTime(float beat) const;

    // Why items 1 to 12 cannot be the viruses for a mesh of meshRanges ranges, or empty when they can.
    static std::string virusLayoutProblem(const std::vector<greyfern::SceneItem>& items, int32_t meshRanges);
    // One virus's trail: record i at t = t0 + (i / 255)(t1 - t0) of the item's position x channel,
    // holding the item's position at t, size 0.2, t (its moment) and fade 0.125. The item must pass the
    // layout check.
    static void fillTrail(std::span<ParticleRecord> trail, const greyfern::SceneItem& item);

    greyfern::Ref<greyfern::Envelope> timeOffsetEnvelope;
    greyfern::Ref<greyfern::Envelope> timeScaleEnvelope;
    // "grassParams", "dirtParams", "rockParams", "snowParams", "mapStrength".
    float terrainParams[5][4] = {};
    greyfern::Ref<greyfern::Program> terrainProgram;

    // The shells: "terrain/gradient" over the virus mesh's second range.
    std::vector<greyfern::Ref<greyfern::Node>> virusNodes;

    // The trails: "terrain/particle" over the 3072 particle records.
    greyfern::Ref<ParticleSystem> particleSystem;
    SpritePass particlePass;
    // The distance between neighbouring trail records, the trail program's "spacing".
    float sparkSpacing = 0.0f;

    greyfern::Ref<SkyDome> skyDome;

private:
    void readData();
    bool buildTree(const greyfern::Ref<greyfern::Node>& root, greyfern::Ref<greyfern::Node>& virusRoot);
    bool buildViruses(const greyfern::Ref<greyfern::Node>& virusRoot);
    bool buildShells();
    bool buildTrails();
    void setMotionBlur(float time);

    greyfern::Ref<greyfern::Mesh> virusMesh;
    VirusShellPass shells;
};

}  // namespace selvara
