#pragma once
// The show's third part (beats 224 to 354): a room whose floor is a field of pins. Every frame a
// hidden twin of the scene's objects (a figure, two viruses, a walking robot of 66 parts, a
// sculpture, a block of boxes pumping to the music and two worms crawling along paths of the scene
// file) is captured into the pin screen through the current camera, a press pass turns that image
// into one height per pin (the pins rise into the silhouettes the camera sees), and the pins rise
// from it. The same objects also stand in
// the room as lit geometry: envelopes switch the figure and the viruses between being seen and being
// felt only through the pins, and a box is hidden in the room while the pattern raises it in the
// pins. The viruses' glowing shells are drawn into the lit image after the lights. The composite
// runs with animated gamma, glow and streak strength and camera motion blur.
//
// The scene items the part builds from are listed in SpikeRoomLayout.h; at load the part checks
// that there are enough of them and that the figure's, the viruses' and the worms' position
// channels have keys.
//
// Every animated value is a function of the beat; the frame allocates nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "demo/parts/PartScene.h"
#include "demo/parts/VirusShellPass.h"
#include "demo/parts/SpikeRoomLayout.h"
#include "effects/Pincushion.h"
#include "effects/Worm.h"
#include "engine/animation/Envelope.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/core/Ref.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/InstanceList.h"
#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Framebuffer.h"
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
    // Lists the pins of a width x height grid over the spike field that can meet the frustum (given in
    // the pins' model space, the field's world), standing at most maxHeight high, nearest the eye
    // (a point of that space) first.
    static void listVisiblePins(int32_t width, int32_t height, float maxHeight, const greyfern::Frustum& frustum,
                                const greyfern::Vector3& eye, greyfern::InstanceList& list);
    // The most a pin rises from the press map: its rest height and the press map's whole range.
    static constexpr float PressedPinHeight = 0.2f + 10.0f;
    // (l, l, l, 1 / l) with l = 1 - fade: the glow's and the streaks' colour for a fade below 1.
    static void fadeColour(float fade, float colour[4]);

    greyfern::Ref<Pincushion> pincushion;
    greyfern::Ref<greyfern::ProgramNode> captureProgramNode;
    greyfern::Ref<greyfern::InstancedSubModel> pinGrid;
    greyfern::Ref<greyfern::Camera> pincushionCamera;
    greyfern::Ref<greyfern::Envelope> vortexEnvelopes[4];
    greyfern::Ref<greyfern::Envelope> extrudeEnvelopes[2];
    greyfern::Ref<Worm> worms[SpikeRoomLayout::WormCount];
    greyfern::Ref<greyfern::Envelope> virusSwitchEnvelope;
    greyfern::Ref<greyfern::Envelope> figureSwitchEnvelope;
    greyfern::Ref<greyfern::Envelope> boxScaleEnvelope;
    greyfern::Ref<greyfern::Envelope> postFadeEnvelope;
    std::vector<greyfern::Ref<greyfern::Node>> virusNodes;

private:
    // The hidden objects into the pin target through the current camera with the capture's planes.
    void capture(greyfern::Device& device, float beat);
    // From the capture, each pin's height and top normal into the press map (one texel per pin).
    void press(greyfern::Device& device);
    bool buildPress();
    bool createWorms();
    bool buildRoom(const greyfern::Ref<greyfern::Node>& root);
    bool buildLitObjects(const greyfern::Ref<greyfern::Node>& root);
    bool buildCapture(const greyfern::Ref<greyfern::Node>& root);
    bool buildPins(const greyfern::Ref<greyfern::Node>& root);
    bool buildVirusPass();

    // Resolved once so that a frame looks nothing up by name.
    greyfern::Ref<greyfern::Program> pinProgram;
    greyfern::Ref<greyfern::Program> captureProgram;
    // The press pass: "pincushion/spikeroom_press" drawn over the unit quad into the first
    // pincushion-sized corner of "dof" (the spike room's composite blurs no depth of field, so the
    // target is free while the part draws). Null when that target is smaller than the pin grid; the
    // pins then read the capture where their feet fall.
    greyfern::Ref<greyfern::Program> pressProgram;
    greyfern::Ref<greyfern::Framebuffer> pressTarget;
    greyfern::Ref<greyfern::VertexBuffer> pressQuad;
    greyfern::Ref<greyfern::VertexArrayObject> pressVertexArray;
    greyfern::Ref<greyfern::SamplerSet> pressSamplers;
    VirusShellPass virusShells;
    // The room's program node, drawn after everything else of the G-buffer.
    greyfern::Ref<greyfern::Node> roomNode;
    // The pins this frame's camera can see ("pin_order" of the pin program).
    greyfern::InstanceList visiblePins;
};

}  // namespace selvara
