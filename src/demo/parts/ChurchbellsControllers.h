#pragma once
// The two shakes of the bell part. Both evaluate their envelope a at the scene time t and a wobble
// s = a (0.5 sin(6 pi t) + 0.5), which repeats three times per beat, then write the node's scale and
// ADD to its position.z (and, for the spike shake, its heading). The additions are offsets on top of
// the node's own animation only because the animation controllers, attached before the shake,
// rewrite position and rotation at every update; on a node whose position or rotation is not
// animated the additions pile up from one update to the next, so content gives every shaken part an
// animated position (and the spikes an animated rotation).
#include "engine/animation/Envelope.h"
#include "engine/core/Ref.h"
#include "engine/scene/Controller.h"

namespace selvara {

// Rings: scale (a/100 + 1, a/100 + 1, s/4 + 1), position.z += 3a + s.
class RingShakeController : public greyfern::Controller {
public:
    explicit RingShakeController(const greyfern::Ref<greyfern::Envelope>& envelope) : envelope(envelope) {}
    void update(greyfern::Node& node, float time) override;

    greyfern::Ref<greyfern::Envelope> envelope;
};

// Spikes: uniform scale a/100 + 3, position.z += 3a + s, heading += 0.3 s.
class SpikeShakeController : public greyfern::Controller {
public:
    explicit SpikeShakeController(const greyfern::Ref<greyfern::Envelope>& envelope) : envelope(envelope) {}
    void update(greyfern::Node& node, float time) override;

    greyfern::Ref<greyfern::Envelope> envelope;
};

}  // namespace selvara
