/*
 * Turns envelope values into node state, one small class per kind of target. The constructors pick
 * their envelopes out of the channel array by index, and update evaluates them at the given time
 * and overwrites the node's members. For position, rotation and scale a null envelope feeds the
 * present value back in, while the camera falls back to zero. The controllers that write enabled
 * replace it outright, so if several sit on one node the last to run decides.
 */
#include "engine/animation/Controllers.h"

#include "engine/core/Assert.h"
#include "engine/scene/Light.h"
#include "engine/scene/Node.h"

namespace greyfern {

namespace {
// The array itself must exist and reach the highest index asked for (8 for scale), but its entries
// may be null.
const Ref<Envelope>& channel(const Ref<Envelope>* channels, int index) {
    GF_ASSERT(channels);
    return channels[index];
}

float evaluate(const Ref<Envelope>& envelope, float time, float current) {
    return envelope ? envelope->evaluate(time) : current;
}

void setPosition(Vector3& p, const Ref<Envelope>& x, const Ref<Envelope>& y, const Ref<Envelope>& z, float t) {
    p = {evaluate(x, t, p.x), evaluate(y, t, p.y), evaluate(z, t, p.z)};
}

// The stored rotation is the negated file angle, so a missing channel keeps the negated value.
void setRotation(Vector3& r, const Ref<Envelope>& h, const Ref<Envelope>& p, const Ref<Envelope>& b, float t) {
    // Negated twice so that a missing channel is neutral: a stored -0.5 goes in as 0.5 and comes
    // out as -0.5 again. An animated 0.5 is likewise stored as -0.5.
    r = {-evaluate(h, t, -r.x), -evaluate(p, t, -r.y), -evaluate(b, t, -r.z)};
}
}  // namespace

PositionController::PositionController(const Ref<Envelope>* c)
    : x(channel(c, 0)), y(channel(c, 1)), z(channel(c, 2)) {}

void PositionController::update(Node& node, float t) {
    setPosition(node.transform.position, x, y, z, t);
}

RotationController::RotationController(const Ref<Envelope>* c)
    : heading(channel(c, 3)), pitch(channel(c, 4)), bank(channel(c, 5)) {}

void RotationController::update(Node& node, float t) {
    setRotation(node.transform.rotation, heading, pitch, bank, t);
}

ScaleController::ScaleController(const Ref<Envelope>* c)
    : x(channel(c, 6)), y(channel(c, 7)), z(channel(c, 8)) {}

void ScaleController::update(Node& node, float t) {
    setPosition(node.transform.scale, x, y, z, t);
}

PositionRotationController::PositionRotationController(const Ref<Envelope>* c)
    : x(channel(c, 0)), y(channel(c, 1)), z(channel(c, 2)),
      heading(channel(c, 3)), pitch(channel(c, 4)), bank(channel(c, 5)) {}

void PositionRotationController::update(Node& node, float t) {
    setPosition(node.transform.position, x, y, z, t);
    setRotation(node.transform.rotation, heading, pitch, bank, t);
}

CameraController::CameraController(const Ref<Envelope>* c)
    : x(channel(c, 0)), y(channel(c, 1)), z(channel(c, 2)),
      heading(channel(c, 3)), pitch(channel(c, 4)), bank(channel(c, 5)) {}

void CameraController::update(Node& node, float t) {
    // Cameras get no transform set-up from the reader: a missing channel is the file's 0.
    node.transform.position = {evaluate(x, t, 0.0f), evaluate(y, t, 0.0f), evaluate(z, t, 0.0f)};
    // A heading of 0.5 becomes about 2.64, and a missing one becomes pi, not 0.
    node.transform.rotation = {3.1415927f - evaluate(heading, t, 0.0f), evaluate(pitch, t, 0.0f),
                               evaluate(bank, t, 0.0f)};
}

EnableController::EnableController(const Ref<Envelope>& e) : envelope(e) { GF_ASSERT(envelope); }

void EnableController::update(Node& node, float t) { node.enabled = envelope->evaluate(t) > 0.5f; }

InverseEnableController::InverseEnableController(const Ref<Envelope>& e) : envelope(e) { GF_ASSERT(envelope); }

// The exact complement of EnableController: a value of exactly 0.5 enables here and disables
// there, and so does a NaN.
void InverseEnableController::update(Node& node, float t) { node.enabled = !(envelope->evaluate(t) > 0.5f); }

ObjectDissolveController::ObjectDissolveController(const Ref<Envelope>& e) : dissolve(e) { GF_ASSERT(dissolve); }

void ObjectDissolveController::update(Node& node, float t) { node.enabled = !(dissolve->evaluate(t) > 0.5f); }

LightIntensityController::LightIntensityController(const Ref<Envelope>& e) : envelope(e) { GF_ASSERT(envelope); }

void LightIntensityController::update(Node& node, float t) {
    // The static_cast below checks nothing, so this assertion is what ties the controller to
    // lights.
    GF_ASSERT(node.isLight());
    static_cast<Light&>(node).intensity = envelope->evaluate(t);
}

// Both ends are inclusive; a start after the end keeps the node disabled.
void StartStopController::update(Node& node, float t) { node.enabled = startTime <= t && t <= endTime; }

}  // namespace greyfern
