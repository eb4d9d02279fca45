#pragma once
// The path of a pipe: maps a parameter t to a point and the tube's radius there. Pipes evaluate it
// once per ring while they build, so it may be as slow as an envelope lookup.
#include "engine/scene/Vector3.h"

namespace selvara {

class PipeFunctor {
public:
    virtual ~PipeFunctor() = default;
    virtual greyfern::Vector3 evaluate(float t, float& radius) = 0;
};

}  // namespace selvara
