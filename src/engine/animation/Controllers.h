#pragma once
// The standard controllers: they evaluate envelopes at the scene time (beats) and write the result
// into a node's transform members, enabled flag or light intensity. They write members only; the
// transform mode bits that make a member count are set by whoever attaches the controller. The
// channel controllers take a pointer to an item's nine channels (position x, y, z; heading, pitch,
// bank; scale x, y, z) and hold their own references to the ones they use. A missing channel leaves
// its component as it is, so a file that animates only some components keeps the others at the
// values the reader set up.
#include "engine/animation/Envelope.h"
#include "engine/scene/Controller.h"
#include "engine/core/Ref.h"

namespace greyfern {

class PositionController : public Controller {
public:
    explicit PositionController(const Ref<Envelope>* channels);
    void update(Node& node, float time) override;
    Ref<Envelope> x, y, z;
};

// The file's heading, pitch and bank are negated onto the engine's rotation convention.
class RotationController : public Controller {
public:
    explicit RotationController(const Ref<Envelope>* channels);
    void update(Node& node, float time) override;
    Ref<Envelope> heading, pitch, bank;
};

class ScaleController : public Controller {
public:
    explicit ScaleController(const Ref<Envelope>* channels);
    void update(Node& node, float time) override;
    Ref<Envelope> x, y, z;
};

class PositionRotationController : public Controller {
public:
    explicit PositionRotationController(const Ref<Envelope>* channels);
    void update(Node& node, float time) override;
    Ref<Envelope> x, y, z, heading, pitch, bank;
};

// A camera's heading is measured from the opposite direction (pi - h); pitch and bank are taken as
// they are.
class CameraController : public Controller {
public:
    explicit CameraController(const Ref<Envelope>* channels);
    void update(Node& node, float time) override;
    Ref<Envelope> x, y, z, heading, pitch, bank;
};

// enabled = value > 0.5
class EnableController : public Controller {
public:
    explicit EnableController(const Ref<Envelope>& envelope);
    void update(Node& node, float time) override;
    Ref<Envelope> envelope;
};

// enabled = !(value > 0.5)
class InverseEnableController : public Controller {
public:
    explicit InverseEnableController(const Ref<Envelope>& envelope);
    void update(Node& node, float time) override;
    Ref<Envelope> envelope;
};

// An object more than half dissolved is not drawn.
class ObjectDissolveController : public Controller {
public:
    explicit ObjectDissolveController(const Ref<Envelope>& dissolve);
    void update(Node& node, float time) override;
    Ref<Envelope> dissolve;
};

// The node must be a Light.
class LightIntensityController : public Controller {
public:
    explicit LightIntensityController(const Ref<Envelope>& envelope);
    void update(Node& node, float time) override;
    Ref<Envelope> envelope;
};

// enabled = startTime <= t <= endTime
class StartStopController : public Controller {
public:
    StartStopController(float startTime, float endTime) : startTime(startTime), endTime(endTime) {}
    void update(Node& node, float time) override;
    float startTime;
    float endTime;
};

}  // namespace greyfern
