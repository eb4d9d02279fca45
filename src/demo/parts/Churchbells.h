#pragma once
// The show's second part (beats 128 to 224): a bell tower lit by the lights of its scene file and
// seen through that file's cameras, with a pin screen standing in front of it. Every frame, twenty
// bell parts that are never drawn in the lit scene (a bell's body, crown, rings and spikes, animated
// by the scene file and shaken on the bell strikes by the part's two shake controllers) are captured
// from a fixed camera at (0, 0, 20) into the small "pincushion" target; one pin per texel of that
// capture then rises by the captured relief (beats 128 to 192), and from beat 192 spheres that grow
// with it take the pins' place. Items 0-18 of the scene file are captured with the pins, item 19
// with the spheres; both sets at exactly beat 192.
//
// The scene file's first twenty items must be object layers 1-6 of "bell-1.rmsh" whose parents are
// -1 (the bell model) or one of those twenty, without cycles; a file that breaks this fails the
// load with a recorded reason instead of building a broken tree.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "demo/parts/PartScene.h"
#include "effects/Pincushion.h"
#include "engine/animation/Envelope.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/core/Ref.h"
#include "engine/gpu/Mesh.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/StateNodes.h"

namespace selvara {

class Churchbells : public PartScene {
public:
    static constexpr int32_t BellPartCount = 20;
    // bell-1.rmsh: body, crown, three rings, spikes; scene layers count them from 1.
    static constexpr int32_t BellLayerCount = 6;
    static constexpr int32_t FirstRingLayer = 3;
    static constexpr int32_t SpikeLayer = 6;
    // Items before this one are the three bells and their halos; it is the spheres' own bell.
    static constexpr int32_t SphereItem = 19;
    static constexpr float PinStart = 128.0f;
    static constexpr float SphereStart = 192.0f;
    static constexpr float SphereEnd = 400.0f;
    static constexpr float GridScale = 0.25f;

    Churchbells();
    ~Churchbells() override;

    void render(greyfern::Device& device, float beat, float frameTime) override;
    greyfern::Ref<greyfern::Scene> createScene() override;

    // What is wrong with the first twenty items as bell parts, or an empty string when they can be
    // built: each an object layer 1-6, each parent -1 or one of the twenty, no part its own ancestor.
    static std::string bellLayoutProblem(const std::vector<greyfern::SceneItem>& items);
    // The twenty bell parts from items 0-19 (which must pass bellLayoutProblem), with their
    // controllers, linked under model or under each other; the ring and spike envelopes must be set.
    void buildBellParts(const std::vector<greyfern::SceneItem>& items, std::span<const greyfern::MeshRange> ranges,
                        const greyfern::Ref<greyfern::Node>& model);
    // When bell part `item` (of scene layer `layer`) is in the capture: the three bells through both
    // grids, so the spheres show all of them pressed into the board; their halos of spikes only under
    // the pins; the spheres' own bell, hung nearer in the middle, only under the spheres.
    static float captureStart(int32_t item, int32_t layer);
    static float captureEnd(int32_t item, int32_t layer);

    greyfern::Ref<Pincushion> pincushion;
    greyfern::Ref<greyfern::ProgramNode> captureProgramNode;
    greyfern::Ref<greyfern::ProgramNode> pinProgramNode;
    greyfern::Ref<greyfern::ProgramNode> sphereProgramNode;
    greyfern::Ref<greyfern::Camera> pincushionCamera;
    std::array<greyfern::Ref<greyfern::Envelope>, 3> ringEnvelopes;
    greyfern::Ref<greyfern::Envelope> spikeEnvelope;
    // The bell parts in item order, as buildBellParts made them.
    std::vector<greyfern::Ref<greyfern::Node>> bellParts;

private:
    bool buildTree(const greyfern::Ref<greyfern::Node>& root);
    greyfern::Ref<greyfern::ProgramNode> buildGrid(const greyfern::Ref<greyfern::Node>& root, const char* programName,
                                                   int32_t range, float start, float end);
    bool fail(const std::string& file, const std::string& what);
};

}  // namespace selvara
