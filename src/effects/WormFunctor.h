#pragma once
// The path a worm crawls along: maps a parameter t (the beat) to a point. A worm evaluates it once per
// ring every frame, from its head backwards.
#include "engine/scene/Vector3.h"

namespace selvara {

class WormFunctor {
public:
    virtual ~WormFunctor() = default;
    virtual greyfern::Vector3 evaluate(float t) = 0;
};

}  // namespace selvara
