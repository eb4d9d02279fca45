#include "demo/parts/ChurchbellsControllers.h"

#include <cmath>

#include "engine/scene/Node.h"

using namespace greyfern;

namespace selvara {

namespace {

constexpr float Pi = 3.1415927f;

struct Shake {
    float strength;
    float wobble;
};

// The product is rounded to single precision before the sine, so the wobble is the same on every
// machine that rounds floats alike.
Shake shakeAt(const Ref<Envelope>& envelope, float time) {
    const float strength = envelope ? envelope->evaluate(time) : 0.0f;
    const float angle = time * Pi * 6.0f;
    const float w = std::sin(angle);
    return {strength, strength * (0.5f * w + 0.5f)};
}

}  // namespace

void RingShakeController::update(Node& node, float time) {
    const Shake shake = shakeAt(envelope, time);
    const float side = shake.strength * 0.01f + 1.0f;
    node.transform.scale = Vector3(side, side, shake.wobble * 0.25f + 1.0f);
    node.transform.position.z += 3.0f * shake.strength + shake.wobble;
}

void SpikeShakeController::update(Node& node, float time) {
    const Shake shake = shakeAt(envelope, time);
    const float d = shake.strength * 0.01f + 3.0f;
    node.transform.scale = Vector3(d, d, d);
    node.transform.position.z += 3.0f * shake.strength + shake.wobble;
    node.transform.rotation.x += 0.3f * shake.wobble;
}

}  // namespace selvara
