#pragma once
// The path of a pipe: maps a parameter t to a point and the tube's radius there. Pipes evaluate it
// once per ring while they build, so it may be as slow as an envelope lookup.
#include "engine/animation/Envelope.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace selvara {

class PipeFunctor {
public:
    virtual ~PipeFunctor() = default;
    virtual greyfern::Vector3 evaluate(float t, float& radius) = 0;
};

// The path from three animation envelopes (x, y, z evaluated at t) with one constant radius.
class EnvelopePipeFunctor : public PipeFunctor {
public:
    // The envelopes must not be null.
    EnvelopePipeFunctor(const greyfern::Ref<greyfern::Envelope>& x, const greyfern::Ref<greyfern::Envelope>& y,
                        const greyfern::Ref<greyfern::Envelope>& z, float radius);
    greyfern::Vector3 evaluate(float t, float& radius) override;

    greyfern::Ref<greyfern::Envelope> x, y, z;
    float radius;
};

}  // namespace selvara
