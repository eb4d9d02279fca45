#pragma once
// The show's first part (beats 0 to 128): a panelled metal wall lit by the lights of its scene file
// and seen through that file's cameras. Before beat 32, 256 paint splats fly along +z onto the wall
// and are drawn as sprites into the lit image; from beat 32 a cloud of 2048 particles, morphing
// through five paths from the scene file and back to the first, is drawn as 2047 small lights, and
// 2047 instanced boxes stand at the particles' positions (they read them through the buffer texture
// "introParticles"). Two road drawings grow across the wall under "intro/lines".
//
// Every animated value is a function of the beat alone: the same beat gives the same frame in any
// order. Until beat 32 the cloud keeps the positions computed for beat 0 at load.
#include <cstdint>
#include <span>
#include <vector>

#include "effects/ParticleSystem.h"
#include "engine/animation/Envelope.h"
#include "engine/gpu/Mesh.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/InstanceList.h"
#include "engine/scene/Model.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "render/BlitEngine.h"
#include "demo/parts/CloudLightPass.h"
#include "demo/parts/PartScene.h"
#include "render/SpritePass.h"

namespace selvara {

class PartRandom;

class Intro : public PartScene {
public:
    static constexpr int32_t CloudCount = 2048;
    // The cloud's last particle carries a box but is never drawn as a light.
    static constexpr int32_t CloudLightCount = 2047;
    static constexpr int32_t BoxCount = 2047;
    static constexpr int32_t SplatCount = 256;
    static constexpr int32_t MorphPathCount = 5;
    // The beat at which the splats give way to the cloud, the clear alpha turns to 1 and the sprite
    // pass changes.
    static constexpr float CloudBeat = 32.0f;
    static constexpr float SplatPlaneOffset = -0.01f;

    Intro();
    ~Intro() override;

    void update(float beat, float frameTime) override;
    void render(greyfern::Device& device, float beat, float frameTime) override;
    void renderAfterLights(greyfern::Device& device, const greyfern::Matrix4& view, float beat) override;
    greyfern::Ref<greyfern::Scene> createScene() override;

    // The steps of the part that need no GL context, shared by createScene and update.

    // Cloud record i as drawn from the generator: size, weight 1, index / 2048.
    static void initCloudParticle(ParticleRecord& record, int32_t index, PartRandom& random);
    // A splat from five draws: start, landing point on the plane z = -0.01, size, weight 1, phase.
    static void initSplat(ParticleRecord& record, PartRandom& random);
    // Where the line from start towards (x, y, -z) meets the plane of normal (0, 0, -1) and offset
    // -0.01; the start point itself when the line runs parallel to the plane.
    static greyfern::Vector3 splatLanding(const greyfern::Vector3& start);
    // The splats at splat progress a: waiting at their start, in flight, or resting on the plane.
    static void animateSplats(std::span<ParticleRecord> splats, float progress);
    // The cloud at morph position a: between the path floor(a) and the next, modulo the list count.
    static void morphCloud(std::span<ParticleRecord> cloud, const std::vector<std::vector<greyfern::Vector3>>& targets,
                           float morph);
    // Lists, in record order, the cloud records (as many as the list holds) whose box can meet the
    // frustum (a box is the cube -1..1 turned and scaled by its record's size about its position).
    static void listVisibleBoxes(std::span<const ParticleRecord> cloud, const greyfern::Frustum& frustum,
                                 greyfern::InstanceList& list);
    // Nothing the G-buffer draws before the boxes lies on the cameras' side of the plane z = WallFront:
    // the wall's girders stand 0.7 in front of the wall's origin at z = 0.25, the ribbons lie on
    // z = -0.3.
    static constexpr float WallFront = -0.45f;
    // The metal boxes pass the depth test only behind what is already drawn. With the eye at eyeZ on
    // the near side of WallFront, a box wholly on that side too is nearer than everything drawn before
    // it at every pixel it covers and cannot show: lists the records of `visible` that are not such
    // boxes (all of them when the eye is not in front of the plane).
    static void listMetalBoxes(std::span<const ParticleRecord> cloud, const greyfern::InstanceList& visible,
                               float eyeZ, greyfern::InstanceList& metal);
    // A metal box at most this many pixels across on screen (its side, at its depth in the view) is
    // drawn with the mesh's plain far cube (range 2): its bevels are then under a pixel wide.
    static constexpr float FarBoxPixels = 10.0f;
    // Splits `boxes` (in order) into the boxes more than farPixels across on screen and those at most
    // that wide. viewRowZ is the view matrix's third row (view-space z = viewRowZ.xyz . p + w) and
    // pixelsAtUnit the width in pixels of one unit at unit depth.
    static void splitBoxesByWidth(std::span<const ParticleRecord> cloud, const greyfern::InstanceList& boxes,
                                  const float viewRowZ[4], float pixelsAtUnit, float farPixels,
                                  greyfern::InstanceList& near, greyfern::InstanceList& far);
    // The metal boxes the last render drew with the far shape.
    int32_t farMetalBoxCount() const { return farMetalBoxes.size(); }
    // Off, every box is drawn (for comparing frames), metal ones all with the bevelled shape.
    bool cullBoxes = true;
    // Clear alpha of the lit image at the beat: 0 before the cloud appears, 1 from then on.
    static float clearAlpha(float beat) { return beat < CloudBeat ? 0.0f : 1.0f; }

    greyfern::Ref<ParticleSystem> particleSystem;
    // "intro/cloud_light": the cloud's light, tile by tile; "intro/particle": the cores, each with its
    // particle's light, "intensity" from its envelope.
    CloudLightPass cloudLights;
    SpritePass particlePass;
    std::vector<std::vector<greyfern::Vector3>> morphTargets;
    greyfern::Ref<greyfern::Envelope> morphEnvelope;
    greyfern::Ref<ParticleSystem> splatSystem;
    // "intro/splatting": the splats, "global_radius" from its envelope.
    SpritePass splatPass;
    greyfern::Ref<greyfern::Envelope> splatEnvelope;
    greyfern::Ref<greyfern::Envelope> splatRadiusEnvelope;
    greyfern::Ref<greyfern::Envelope> particleIntensityEnvelope;
    greyfern::Ref<greyfern::Envelope> extrudeEnvelope;
    greyfern::Ref<greyfern::Envelope> gradientEnvelope;

private:
    void buildCloud();
    void buildSplats();
    void buildMorphTargets(const std::vector<greyfern::SceneItem>& items);
    void runCloudMorph(float beat);
    bool buildSceneGraph(const greyfern::Ref<greyfern::Node>& root);
    // One of the boxes' draws: metal (the mesh's range 1, or 2 for far boxes, kept where it lies
    // behind what is drawn, GL_GREATER) or brick (range 0, GL_LEQUAL), its instances taken from list.
    enum class BoxMaterial { Brick, Metal, FarMetal };
    greyfern::Ref<greyfern::InstancedSubModel> addBoxDraw(const greyfern::Ref<greyfern::Node>& parent,
                                                          const greyfern::Ref<greyfern::Program>& boxProgram,
                                                          const greyfern::Ref<greyfern::Mesh>& box,
                                                          const greyfern::InstanceList& list, BoxMaterial material);

    greyfern::Ref<greyfern::Program> linesProgram;
    // The box draws (near metal, brick, far metal), each drawing the boxes its "box_order" lists.
    greyfern::Ref<greyfern::InstancedSubModel> boxDraws[3];
    // The brick boxes drawn first, before the wall, on the frames without metal boxes (then in place
    // of boxDraws[1]).
    greyfern::Ref<greyfern::InstancedSubModel> earlyBrickDraw;
    greyfern::InstanceList visibleBoxes;
    greyfern::InstanceList metalBoxes;
    greyfern::InstanceList nearMetalBoxes;
    greyfern::InstanceList farMetalBoxes;
    // The height of the frame's targets in pixels.
    int32_t frameHeight = 0;
};

}  // namespace selvara
