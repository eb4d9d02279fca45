#pragma once
// The base of every part: turns the part's scene graph into a lit image by deferred shading. The
// geometry is drawn once into the G-buffer ("diffuse_specular", "normal_depth" and the shared depth
// buffer); then every light of the scene, sent as one point of a small vertex buffer rewritten each
// frame, is expanded by its light program into the screen area it reaches and added into
// "light_accumulation". All lights of a type go in one draw call, except cube and projective lights,
// which need their own texture and matrix. A part supplies its content through createScene, sets
// `camera` before every render, and may draw forward content into the lit image in renderAfterLights.
//
// The set of lights is fixed at load: `lights` holds plain pointers, so a light must not be destroyed
// while the part lives. The shared render targets and programs must be registered before load.
#include <cstdint>
#include <vector>

#include "render/Part.h"
#include "render/SpritePass.h"
#include "engine/animation/Envelope.h"
#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/Framebuffer.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/core/Matrix4.h"
#include "engine/scene/Node.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateSet.h"

namespace selvara {

class DeferredScene : public Part {
public:
    // Light types 0 to 7 and the light-particle pass; index into lightPrograms.
    static constexpr int32_t LightTypeCount = 8;
    static constexpr int32_t LightParticleProgram = 8;
    static constexpr int32_t LightProgramCount = 9;
    // Bytes of one light record: position, parameters, colour, axis; three floats each.
    static constexpr int32_t LightRecordSize = 48;

    // Program names in light-type order, the light-particle program last.
    static const char* const lightProgramNames[LightProgramCount];

    DeferredScene();
    ~DeferredScene() override;

    // Builds the state set, calls createScene, resolves the light programs, collects the lights and
    // looks up the two framebuffers. False when the scene or a light program is missing or the scene
    // holds no light.
    bool load() override;
    // Releases what load built, except the light buffer and cameraSwitch (kept until destruction).
    void unload() override;
    // Sets the scene time to beat and updates every node.
    void update(float beat, float frameTime) override;
    // Projection, light buffer, geometry pass, light passes, renderAfterLights. Leaves the
    // "light_accumulation" framebuffer bound with the light-pass render state (additive blending, no
    // depth test, no culling). `camera` must hold a Camera.
    void render(greyfern::Device& device, float beat, float frameTime) override;

    // Forward content drawn into the lit image at the end of render, with the light-pass state.
    virtual void renderAfterLights(greyfern::Device& device, const greyfern::Matrix4& view, float beat);
    // Builds the part's whole content once; null means failure.
    virtual greyfern::Ref<greyfern::Scene> createScene() = 0;

    // The camera the camera-switch envelope selects at the beat: the integer part of its value, a
    // value beyond the list or below zero (or no envelope at all) selecting the last camera.
    // `cameras` must not be empty.
    const greyfern::Ref<greyfern::Camera>& selectCamera(float beat) const;
    // Index rule behind selectCamera.
    static int32_t cameraIndex(float switchValue, int32_t cameraCount);

    std::vector<greyfern::Ref<greyfern::Program>> lightPrograms;
    std::vector<greyfern::Ref<greyfern::SamplerSet>> lightSamplers;
    // Every light of the scene, ordered by kind (stable: one type keeps its scene order).
    std::vector<greyfern::Light*> lights;
    greyfern::Ref<greyfern::VertexBuffer> lightBuffer;
    // The light buffer's contents as a frame makes them, LightRecordSize bytes a light.
    std::vector<float> lightRecords;
    std::vector<greyfern::Ref<greyfern::VertexArrayObject>> lightArrays;
    // Lights of type t occupy [lightStart[t], lightStart[t + 1]); lightStart[8] is the light count.
    int32_t lightStart[LightProgramCount] = {};
    greyfern::Ref<greyfern::Scene> scene;
    greyfern::Ref<greyfern::StateSet> stateSet;
    // The active camera; a Camera whenever render runs.
    greyfern::Ref<greyfern::Node> camera;
    greyfern::Ref<greyfern::Framebuffer> gbuffer;
    greyfern::Ref<greyfern::Framebuffer> lightAccumulation;
    bool drawLightParticles = false;
    float clearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float radiusScale = 0.5f;
    // (1 / width, 1 / height) of the framebuffer render bound last.
    float invViewport[2] = {0.0f, 0.0f};
    // Elements [0][0], [1][1], [2][3], [3][2], [3][3] of this frame's inverse projection.
    float projCoeffs[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<greyfern::Ref<greyfern::Camera>> cameras;
    greyfern::Ref<greyfern::Envelope> cameraSwitch;

protected:
    bool loadLightPrograms();
    void collectLights();
    void setupProjection(greyfern::Device& device);
    void fillLightBuffer();
    void renderGeometry(greyfern::Device& device);
    void renderLights(greyfern::Device& device, float beat);
    // One GL_POINTS draw of `count` light records from `first`; nothing for an empty range.
    // Overridable so that a test can observe the draw pattern of the light passes.
    virtual void drawPoints(int32_t first, int32_t count);
    // The camera this frame is drawn through, its projection set for the frame.
    greyfern::Camera& activeCamera() const;
    // The projection render gives `eye` for this frame's G-buffer (its field of view and planes at the
    // G-buffer's aspect), for parts that decide before render what the camera will see.
    greyfern::Matrix4 frameProjection(const greyfern::Camera& eye) const;

private:
    void bindLightProgram(greyfern::Device& device, int32_t index);

    // Per-pass uniforms resolved once at load; the value slot is "radiusScale".
    ScreenUniforms lightUniforms[LightProgramCount];
};

}  // namespace selvara
