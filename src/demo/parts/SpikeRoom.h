#pragma once
// The show's third part (beats 224 to 354): a room whose floor is a field of pins. Every frame a
// hidden twin of the scene's objects (a figure, two viruses, a walking robot of 66 parts, a
// sculpture, a block of boxes pumping to the music and two worms crawling along paths of the scene
// file) is captured into the pin screen, and the pins rise from it. The same objects also stand in
// the room as lit geometry: envelopes switch the figure and the viruses between being seen and being
// felt only through the pins, and a box is hidden in the room while the pattern raises it in the
// pins. The viruses' glowing shells are drawn into the lit image after the lights. The composite
// runs with animated gamma, glow and streak strength and camera motion blur.
//
// Item layout the part relies on (checked at load): at least 80 items; item 1 the figure, items 2
// and 3 the viruses, items 4 and 5 the worms' paths, all five with keyed position channels; item 6
// the sculpture, items 7-72 the robot's parts, items 73-79 the box columns.
//
// Every animated value is a function of the beat; the frame allocates nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "demo/parts/PartScene.h"
#include "effects/Pincushion.h"
#include "effects/Worm.h"
#include "engine/animation/Envelope.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/core/Ref.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Model.h"
#include "engine/scene/StateNodes.h"
#include "render/SpritePass.h"

namespace selvara {

class SpikeRoom : public PartScene {
public:
    static constexpr int32_t MinimumItemCount = 80;
    static constexpr int32_t FigureItem = 1;
    static constexpr int32_t FirstVirusItem = 2;
    static constexpr int32_t FirstWormItem = 4;
    static constexpr int32_t MogopItem = 6;
    static constexpr int32_t FirstRobotItem = 7;
    static constexpr int32_t RobotPartCount = 66;
    static constexpr int32_t BoxColumnCount = 7;
    static constexpr int32_t WormCount = 2;
    // The worms' length, in beats of their path behind the head.
    static constexpr float WormLength = 64.0f;
    // Beats the box block exists, in the room and in the pins.
    static constexpr float BoxBlockStart = 288.0f;
    static constexpr float BoxBlockEnd = 320.0f;
    // The sculpture stands in the room until MogopLitEnd and is felt in the pins from then until
    // MogopCapturedEnd.
    static constexpr float MogopLitStart = 100.0f;
    static constexpr float MogopLitEnd = 240.0f;
    static constexpr float MogopCapturedEnd = 243.5f;
    // Near and far planes of the capture, and of the camera again afterwards.
    static constexpr float CaptureNear = 0.1f;
    static constexpr float CaptureFar = 64.0f;

    SpikeRoom();
    ~SpikeRoom() override;

    void update(float beat, float frameTime) override;
    void render(greyfern::Device& device, float beat, float frameTime) override;
    void renderAfterLights(greyfern::Device& device, const greyfern::Matrix4& view, float beat) override;
    greyfern::Ref<greyfern::Scene> createScene() override;

    // True when the items hold what the part builds from (see the header); otherwise false with the
    // reason in `problem`.
    static bool checkSceneLayout(const std::vector<greyfern::SceneItem>& items, std::string& problem);
    // (l, l, l, 1 / l) with l = 1 - fade: the glow's and the streaks' colour for a fade below 1.
    static void fadeColour(float fade, float colour[4]);

    greyfern::Ref<Pincushion> pincushion;
    greyfern::Ref<greyfern::ProgramNode> captureProgramNode;
    greyfern::Ref<greyfern::InstancedSubModel> pinGrid;
    greyfern::Ref<greyfern::Camera> pincushionCamera;
    greyfern::Ref<greyfern::Envelope> vortexEnvelopes[4];
    greyfern::Ref<greyfern::Envelope> extrudeEnvelopes[2];
    greyfern::Ref<Worm> worms[WormCount];
    greyfern::Ref<greyfern::Envelope> virusSwitchEnvelope;
    greyfern::Ref<greyfern::Envelope> figureSwitchEnvelope;
    greyfern::Ref<greyfern::Envelope> boxScaleEnvelope;
    greyfern::Ref<greyfern::Envelope> postFadeEnvelope;
    greyfern::Ref<greyfern::Program> virusProgram;
    greyfern::Ref<greyfern::SamplerSet> virusSamplers;
    std::vector<greyfern::Ref<greyfern::Node>> virusNodes;
    greyfern::Ref<greyfern::VertexArrayObject> virusVertexArray;

private:
    bool createWorms();
    bool buildRoom(const greyfern::Ref<greyfern::Node>& root);
    bool buildLitObjects(const greyfern::Ref<greyfern::Node>& root);
    bool buildCapture(const greyfern::Ref<greyfern::Node>& root);
    bool buildPins(const greyfern::Ref<greyfern::Node>& root);
    bool buildVirusPass();

    // Resolved once so that a frame looks nothing up by name.
    greyfern::Ref<greyfern::Program> pinProgram;
    greyfern::Ref<greyfern::Program> captureProgram;
    greyfern::MeshRange virusShellRange;
    ScreenUniforms virusUniforms;
};

}  // namespace selvara
