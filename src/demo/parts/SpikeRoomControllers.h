#pragma once
// The spike room's box block: seven title boxes and their rings that pump to a 16-step pattern of
// half beats from beat 288, the 8-beat phrase repeating. A BoxScaleOp gives each box it handles an
// envelope of the steps on which the pattern reads that box's number (the n-th box an op handles is
// box n) and a BoxController that raises the box on those steps and shows or hides it: the lit
// twin is hidden while its box is up, the captured twin shown only then, so a raised box is felt
// through the pins alone. addBoxRings repeats the block in eight rings, later and smaller.
#include <cstdint>

#include "demo/parts/SpikeRoomLayout.h"
#include "engine/animation/Envelope.h"
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/core/Ref.h"
#include "engine/gpu/Mesh.h"
#include "engine/scene/Controller.h"
#include "engine/scene/Node.h"

namespace selvara {

// scale.y = value + scaleOffset; enabled = value > 0 when showWhenPositive, else value <= 0.
class BoxController : public greyfern::Controller {
public:
    BoxController(const greyfern::Ref<greyfern::Envelope>& envelope, bool showWhenPositive, float scaleOffset);
    void update(greyfern::Node& node, float time) override;

    greyfern::Ref<greyfern::Envelope> envelope;
    bool showWhenPositive;
    float scaleOffset;
};

class BoxScaleOp : public greyfern::LightwaveSceneLoader::NodeOp {
public:
    BoxScaleOp(bool showWhenPositive, float timeOffset, float height)
        : showWhenPositive(showWhenPositive), timeOffset(timeOffset), height(height) {}

    // Gives the node the envelope of box `count` and its BoxController, switches its scale on and
    // counts the box.
    void apply(greyfern::Ref<greyfern::Node>& node, const greyfern::SceneItem& item) override;
    // The envelope of box `box`: a key on every step (height where the pattern reads the box, else 0;
    // linear after a raised step, stepped elsewhere), closed by a key of 0 one phrase after the first
    // step; constant before, repeating after.
    greyfern::Ref<greyfern::Envelope> boxEnvelope(int32_t box) const;

    int32_t count = 0;
    bool showWhenPositive;
    float timeOffset;
    float height;
};

// Rings on either side of the block.
inline constexpr int32_t BoxRingsPerSide = 4;

// Eight rings of boxes around target's current children (the block's columns, in sibling order, child j
// made from scene item SpikeRoomLayout::FirstBoxItem + j):
// for each side s = +1, -1 and ring k = 1..4, a copy of every column moved 4k along s·z, scaled to
// 1 - 0.225k and pumping k / 1.5 beats later. The new boxes become children of target after all of
// them are made. The reader must hold the item of every child.
void addBoxRings(const greyfern::Ref<greyfern::Node>& target, const greyfern::Ref<greyfern::Mesh>& mesh,
                 const greyfern::LightwaveSceneLoader& reader, uint32_t mask);

}  // namespace selvara
