/*
 * Samples three envelopes at the same t to form a point; beyond their keys, each coordinate
 * follows its own envelope's pre or post behaviour.
 */
#include "effects/WormFunctor.h"

#include "engine/core/Assert.h"

namespace selvara {

SplineWormFunctor::SplineWormFunctor(const greyfern::Ref<greyfern::Envelope>& x_,
                                     const greyfern::Ref<greyfern::Envelope>& y_,
                                     const greyfern::Ref<greyfern::Envelope>& z_)
    : x(x_), y(y_), z(z_) {
    GF_ASSERT(x && y && z);
}

greyfern::Vector3 SplineWormFunctor::evaluate(float t) { return {x->evaluate(t), y->evaluate(t), z->evaluate(t)}; }

}  // namespace selvara
