#pragma once
// An animation curve as the content tool authors it: keys in beats with the engine's envelope shapes
// and behaviours. The scene writer turns it into a text envelope block (seconds), the data-file writer
// into a binary envelope record (beats), so one description serves both file kinds.
#include <cstdint>
#include <vector>

#include "engine/animation/EnvelopeShape.h"

namespace selvara::bake {

// Shapes and behaviours are the engine's own numbers.
namespace CurveShape = greyfern::EnvelopeShape;
namespace CurveBehavior = greyfern::EnvelopeBehavior;

struct CurveKey {
    double beat = 0.0;
    float value = 0.0f;
    // Shape of the span that ends at this key.
    int32_t shape = CurveShape::Linear;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct Curve {
    std::vector<CurveKey> keys;
    int32_t preBehavior = CurveBehavior::Constant;
    int32_t postBehavior = CurveBehavior::Constant;

    // Appends a key; keys are expected in ascending beat order.
    Curve& key(double beat, float value, int32_t shape = CurveShape::Linear) {
        CurveKey k;
        k.beat = beat;
        k.value = value;
        k.shape = shape;
        keys.push_back(k);
        return *this;
    }
    // A span that eases into this key with a flat tangent; it also leaves the previous key flat when
    // that key is an ease or step key itself (the outgoing tangent follows the earlier key's shape).
    Curve& ease(double beat, float value) { return key(beat, value, CurveShape::Hermite); }
    // The previous value until this beat, then this one.
    Curve& step(double beat, float value) { return key(beat, value, CurveShape::Stepped); }

    static Curve constant(float value) { return Curve().key(0.0, value); }
};

}  // namespace selvara::bake
