/*
 * Samples three envelopes at the same parameter to form a path point and hands back one fixed
 * radius, so the tube's thickness does not vary along the path.
 */
#include "effects/PipeFunctor.h"

#include "engine/core/Assert.h"

namespace selvara {

EnvelopePipeFunctor::EnvelopePipeFunctor(const greyfern::Ref<greyfern::Envelope>& x_,
                                         const greyfern::Ref<greyfern::Envelope>& y_,
                                         const greyfern::Ref<greyfern::Envelope>& z_, float radius_)
    : x(x_), y(y_), z(z_), radius(radius_) {
    GF_ASSERT(x && y && z);
}

greyfern::Vector3 EnvelopePipeFunctor::evaluate(float t, float& radiusOut) {
    radiusOut = radius;
    return {x->evaluate(t), y->evaluate(t), z->evaluate(t)};
}

}  // namespace selvara
