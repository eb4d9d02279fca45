#pragma once
// Owns the root of a part's scene graph and runs the two traversals over it. update advances every
// node (enabled or not) to the scene time, parents before children; render walks the enabled nodes,
// applies state nodes around their subtrees and, for each drawable, computes exactly the matrix
// uniforms the current program declares before drawing it. Neither traversal allocates. Destroying
// the scene breaks the graph's child and sibling links so that every node is freed once.
#include <cstdint>

#include "engine/gpu/Device.h"
#include "engine/core/Matrix4.h"
#include "engine/scene/Node.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/scene/StateSet.h"

namespace greyfern {

class Scene : public Object {
public:
    Scene();
    ~Scene() override;

    // Stores time and updates every node from root.
    void update(float time);
    // Stores the view matrices on the device (not uploaded), then draws from root: every enabled
    // node when mask is 0, otherwise only nodes whose mask shares a bit with it. The caller resets
    // the state set before each call.
    virtual void render(const Matrix4& viewMatrix, const Ref<StateSet>& stateSet, uint32_t mask);

    // The per-drawable matrices for a model-view matrix given directly (no world-matrix semantics),
    // for geometry drawn outside the graph. usedMask is a program's standard-matrix mask.
    static void setMatrices(const Matrix4& modelView, Device& device, uint32_t usedMask);

    // Breaks every child and sibling link below root and drops root and the state set.
    void releaseGraph();

    // The first node of the top-level sibling chain.
    Ref<Node> root;
    Matrix4 viewMatrix = Matrix4::zero();
    // Scratch: view times world of the drawable being drawn.
    Matrix4 modelViewMatrix = Matrix4::zero();
    Ref<StateSet> stateSet;
    float time = 0.0f;
    uint32_t mask = 0;

private:
    void updateChain(Node* node);
    void drawChain(Node* node);
    void setDrawableMatrices(const Node& node);
};

}  // namespace greyfern
