#pragma once
// The path a worm crawls along: maps a parameter t (the beat) to a point. A worm evaluates it once per
// ring every frame, from its head backwards.
#include "engine/animation/Envelope.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace selvara {

class WormFunctor {
public:
    virtual ~WormFunctor() = default;
    virtual greyfern::Vector3 evaluate(float t) = 0;
};

// The path from three spline envelopes: (x(t), y(t), z(t)).
class SplineWormFunctor : public WormFunctor {
public:
    // The envelopes must not be null.
    SplineWormFunctor(const greyfern::Ref<greyfern::Envelope>& x, const greyfern::Ref<greyfern::Envelope>& y,
                      const greyfern::Ref<greyfern::Envelope>& z);
    greyfern::Vector3 evaluate(float t) override;

    greyfern::Ref<greyfern::Envelope> x, y, z;
};

}  // namespace selvara
