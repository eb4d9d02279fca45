#pragma once
// A node that puts render state in force for its subtree. The drawing traversal calls apply before
// the node's children and restore after them, so state nests exactly like the tree: siblings never
// see each other's state. Concrete states push onto the matching stack of the StateSet and make the
// new top current on the device; restore pops and re-applies what is below.
#include "engine/scene/Node.h"

namespace greyfern {

class StateSet;

class State : public Node {
public:
    State() : Node(NodeKind::State) {}
    virtual void apply(StateSet& set) = 0;
    virtual void restore(StateSet& set) = 0;
};

}  // namespace greyfern
