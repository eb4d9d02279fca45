#pragma once
// The show's second part (beats 128 to 224): a bell tower lit by the lights of its scene file and
// seen through that file's cameras, with a pin screen standing in front of it. Every frame, twenty
// bell parts that are never drawn in the lit scene (a bell's body, crown, rings and spikes, animated
// by the scene file and shaken on the bell strikes by the part's two shake controllers) are captured
// from a fixed camera at (0, 0, 20) into the small "pincushion" target; one pin per texel of that
// capture then rises by the captured relief (beats 128 to 192), and from beat 192 spheres that grow
// with it take the pins' place. Items 0-18 of the scene file are captured with the pins, item 19
// with the spheres; both sets at exactly beat 192. Each frame the part lists the cells its camera can
// see, those whose cell is only a few pixels wide on screen for the pin mesh's cheaper far shapes and
// the others for the full ones.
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
#include "engine/scene/Frustum.h"
#include "engine/scene/InstanceList.h"
#include "engine/scene/Model.h"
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
    // The pin programs' distance between neighbouring cells, in the grid's own units (PIN_SPACING of
    // "pincushion/pincushion" and "pincushion/spheres").
    static constexpr float PinSpacing = 0.75f;
    // A cell standing at rest that is at most this many pixels wide on screen is drawn with the far
    // shapes of the pin mesh (its ranges 4 and 5). A raised pin comes nearer the eye and grows by up to
    // half as much again, still within what the far shapes keep round.
    static constexpr float FarCellPixels = 4.5f;
    // How far in front of and behind the board a pin reaches, in grid units (the shaft's foot, the
    // highest relief the capture can give), for culling by the view.
    static constexpr float PinReachBack = 1.5f;
    static constexpr float PinReachFront = 40.0f;

    Churchbells();
    ~Churchbells() override;

    void render(greyfern::Device& device, float beat, float frameTime) override;
    greyfern::Ref<greyfern::Scene> createScene() override;

    // What is wrong with the first twenty items as bell parts, or an empty string when they can be
    // built: each an object layer 1-6, each parent -1 or one of the twenty, no part its own ancestor.
    static std::string bellLayoutProblem(const std::vector<greyfern::SceneItem>& items);
    // The twenty bell parts from items 0-19, with their controllers, linked under model or under each
    // other; the ring and spike envelopes must be set. False, building nothing, when the items do not
    // pass bellLayoutProblem or a layer has no range among ranges.
    bool buildBellParts(const std::vector<greyfern::SceneItem>& items, std::span<const greyfern::MeshRange> ranges,
                        const greyfern::Ref<greyfern::Node>& model);
    // When bell part `item` (of scene layer `layer`) is in the capture: the three bells through both
    // grids, so the spheres show all of them pressed into the board; their halos of spikes only under
    // the pins; the spheres' own bell, hung nearer in the middle, only under the spheres.
    static float captureStart(int32_t item, int32_t layer);
    static float captureEnd(int32_t item, int32_t layer);
    // The cells of the width x height pin grid (PinSpacing apart, centred on the origin of the xy
    // plane) whose pin can reach into `frustum`, in cell order, into `near` or `far` by their width on
    // screen at rest: `pixelsAtUnit` is the width in pixels of one grid unit at unit distance from
    // `eye` (in grid units, in front of the board); cells at most `farPixels` (positive) wide go to
    // `far`. Both lists must hold width x height records.
    static void listPins(int32_t width, int32_t height, const greyfern::Vector3& eye, float pixelsAtUnit,
                         float farPixels, const greyfern::Frustum& frustum, greyfern::InstanceList& near,
                         greyfern::InstanceList& far);

    greyfern::Ref<Pincushion> pincushion;
    greyfern::Ref<greyfern::ProgramNode> captureProgramNode;
    greyfern::Ref<greyfern::ProgramNode> pinProgramNode;
    greyfern::Ref<greyfern::ProgramNode> sphereProgramNode;
    greyfern::Ref<greyfern::Camera> pincushionCamera;
    std::array<greyfern::Ref<greyfern::Envelope>, 3> ringEnvelopes;
    greyfern::Ref<greyfern::Envelope> spikeEnvelope;
    // The bell parts in item order, as buildBellParts made them.
    std::vector<greyfern::Ref<greyfern::Node>> bellParts;
    // This frame's pins (and spheres) of each size, as listPins made them: "pin_order" of the near and
    // the far draws of both grids.
    greyfern::InstanceList nearPins;
    greyfern::InstanceList farPins;

private:
    // A grid's program node and its two draws, near shapes and far ones.
    struct PinGrid {
        greyfern::Ref<greyfern::ProgramNode> node;
        greyfern::Ref<greyfern::InstancedSubModel> nearDraw;
        greyfern::Ref<greyfern::InstancedSubModel> farDraw;
    };

    bool buildTree(const greyfern::Ref<greyfern::Node>& root);
    PinGrid buildGrid(const greyfern::Ref<greyfern::Node>& root, const char* programName, int32_t nearRange,
                      int32_t farRange, float start, float end);
    // Lists this frame's pins for the current camera and sizes both grids' draws to the lists.
    void listFramePins();

    PinGrid pinGrid;
    PinGrid sphereGrid;
};

}  // namespace selvara
