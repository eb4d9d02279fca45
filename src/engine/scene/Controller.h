#pragma once
// Something that animates one node. A node runs its controllers in attachment order at the start of
// every update, before its local matrix is rebuilt, so a controller only writes members (position,
// rotation, scale, enabled, light intensity) and never matrices. Controllers keep no state between
// frames: evaluating at an earlier time gives the same result as playing up to it.
#include "engine/core/Object.h"

namespace greyfern {

class Node;

class Controller : public Object {
public:
    virtual void update(Node& node, float time) = 0;
};

}  // namespace greyfern
