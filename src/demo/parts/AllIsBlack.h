#pragma once
// The show's fourth part (beats 354 to 434): a black virus carrying its lattice light flies low along
// a night valley under a sky dome. Two thin pipes and five rail segments lie along stretches of its
// path, a trail of 2560 light particles lights up behind it as it passes, and thirty words of vector
// text pop up along the way, each shown by its scene item's animation span; the words go into the
// G-buffer and glow again after the lights. Inside two beat windows the composite trades its glow for
// a radial blur centred on the virus.
//
// Everything is built in createScene from the scene file's item 31 (the path: its position channels
// drive the virus, pipes, rails and trail) and items 1-30 (the words); a scene file that does not have
// them fails the load with a recorded reason. After that nothing is allocated: the trail never moves
// (each particle carries the beat it lights up at, the program gets the current beat).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "demo/parts/PartScene.h"
#include "effects/ParticleSystem.h"
#include "effects/PipeFunctor.h"
#include "effects/SkyDome.h"
#include "engine/animation/Envelope.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/scene/Model.h"
#include "demo/parts/VirusShellPass.h"
#include "render/SpritePass.h"

namespace selvara {

class AllIsBlack : public PartScene {
public:
    static constexpr int32_t FirstTextItem = 1;
    static constexpr int32_t TextItemCount = 30;
    static constexpr int32_t PathItem = 31;
    static constexpr int32_t MinimumItemCount = 32;

    static constexpr int32_t ParticleCount = 2560;
    static constexpr int32_t RailCount = 5;
    static constexpr float RailStart = 366.0f;
    static constexpr float RailStep = 2.0f;
    // The beat before the first rail that sets the direction of the first frame.
    static constexpr float RailLeadIn = 0.25f;

    // One rail placement: four texels of the buffer texture "AllIsBlack_rails".
    struct RailFrame {
        float forward[4];
        float side[4];
        float up[4];
        float position[4];
    };
    static_assert(sizeof(RailFrame) == 64, "a rail frame is four RGBA32F texels");

    // A stretch of the path laid with trail particles: `count` of them from beat t0 to t1.
    struct TrailRun {
        float t0, t1;
        int32_t count;
    };
    static constexpr std::array<TrailRun, 2> TrailRuns = {{{366.0f, 374.0f, 512}, {382.0f, 434.0f, 2048}}};

    AllIsBlack();
    ~AllIsBlack() override;

    void render(greyfern::Device& device, float beat, float frameTime) override;
    void renderAfterLights(greyfern::Device& device, const greyfern::Matrix4& view, float beat) override;
    greyfern::Ref<greyfern::Scene> createScene() override;

    // The steps that need no GL context.

    // Whether the radial blur replaces the glow at the beat: inside (366, 372.5) or (394, 401), both
    // ends excluded.
    static bool radialBlurWindow(float beat);
    // The radial blur's centre for a world point seen through projection x view: the normalised x and
    // y divided once more by the normalised depth, mapped to 0..1.
    static void radialBlurOrigin(const greyfern::Matrix4& viewProjection, const greyfern::Vector3& point,
                                 float origin[2]);
    // The five frames along the path at 366, 368, ... 374, each turned from the last so the rails
    // do not twist.
    static std::array<RailFrame, RailCount> railFrames(PipeFunctor& path);
    // The trail's records: each run's particles spaced evenly in time along the path, lighting up
    // at their own beat. particles must hold ParticleCount records.
    static void layTrail(std::span<ParticleRecord> particles, PipeFunctor& path);
    // Whether the scene file's items hold what the part builds from; `problem` says what is missing.
    static bool checkSceneLayout(const std::vector<greyfern::SceneItem>& items, std::string& problem);

    std::vector<greyfern::Ref<greyfern::Node>> textNodes;
    greyfern::Ref<greyfern::Program> textProgram;
    greyfern::Ref<greyfern::SamplerSet> textSamplers;
    greyfern::Ref<greyfern::VertexArrayObject> textVertexArray;
    // Grass, dirt, rock, snow and map strength from the data file, then the text, glow and outline
    // colours.
    float terrainParams[8][4] = {};
    greyfern::Ref<greyfern::Node> virusNode;
    greyfern::Ref<SkyDome> skyDome;
    greyfern::Ref<greyfern::Envelope> lutFadeEnvelope;
    greyfern::Ref<ParticleSystem> particleSystem;
    // "terrain/particle" over the trail, "time" = the beat.
    SpritePass particlePass;
    // The distance between neighbouring trail records, the trail program's "spacing".
    float sparkSpacing = 0.0f;

private:
    bool buildPipes(PipeFunctor& path);
    bool buildRails(PipeFunctor& path);
    bool buildTrail(PipeFunctor& path);
    bool buildTree(const greyfern::Ref<greyfern::Node>& root);
    bool buildTextObjects(const greyfern::Ref<greyfern::Node>& parent);
    void setMaterialUniforms(greyfern::Device& device);
    void updateComposite(float beat);
    void drawLitText(greyfern::Device& device, const greyfern::Matrix4& view, float beat);
    void drawPipeGlow(greyfern::Device& device, const greyfern::Matrix4& view);

    greyfern::Ref<greyfern::Mesh> pipes[2];
    // The pipes' drawables (placed a unit above the path) and the rails' instances; switched off
    // together with the pipes.
    std::vector<greyfern::Ref<greyfern::Node>> pipeNodes;
    greyfern::Ref<greyfern::Node> railNode;
    // The pipes glow after the lights like the virus shells, one pass per pipe mesh: thinner than a
    // pixel at most distances, they would otherwise read as a dotted black wire on the dark ground.
    VirusShellPass pipeGlow[2];
    greyfern::Ref<greyfern::Program> terrainProgram;
    greyfern::Ref<greyfern::Program> textGeometryProgram;
};

}  // namespace selvara
