#include "engine/scene/Scene.h"

#include <vector>

#include "engine/core/Assert.h"
#include "engine/scene/State.h"

namespace greyfern {

namespace {

constexpr uint32_t bit(StandardMatrix m) { return 1u << static_cast<int32_t>(m); }

// The view matrices are stored on the device for later program binds; a program already bound (a
// capture's override program) receives them at once when it declares them.
template <class Matrix>
void storeMatrix(Device& device, StandardMatrix slot, const Matrix& matrix) {
    if (device.program())
        device.setMatrix(slot, matrix);
    else
        device.storeMatrix(slot, matrix);
}

// Model-view, its inverse, model-view-projection and its inverse, the normal matrix and its inverse:
// each computed only when the program uses it, so a program with only the MVP costs one product.
void uploadModelViewMatrices(const Matrix4& modelView, Device& device, uint32_t used) {
    if (used & bit(StandardMatrix::ModelView)) device.setMatrix(StandardMatrix::ModelView, modelView);
    if (used & bit(StandardMatrix::ModelViewInverse))
        device.setMatrix(StandardMatrix::ModelViewInverse, modelView.inverse());
    if (used & (bit(StandardMatrix::ModelViewProjection) | bit(StandardMatrix::ModelViewProjectionInverse))) {
        Matrix4 mvp = device.matrix4(StandardMatrix::Projection) * modelView;
        if (used & bit(StandardMatrix::ModelViewProjection)) device.setMatrix(StandardMatrix::ModelViewProjection, mvp);
        if (used & bit(StandardMatrix::ModelViewProjectionInverse))
            device.setMatrix(StandardMatrix::ModelViewProjectionInverse, mvp.inverse());
    }
    if (used & (bit(StandardMatrix::Normal) | bit(StandardMatrix::NormalInverse))) {
        Matrix3 normal = modelView.upper3x3().inverse().transposed();
        if (used & bit(StandardMatrix::Normal)) device.setMatrix(StandardMatrix::Normal, normal);
        if (used & bit(StandardMatrix::NormalInverse)) device.setMatrix(StandardMatrix::NormalInverse, normal.inverse());
    }
}

}  // namespace

Scene::Scene() = default;

Scene::~Scene() { releaseGraph(); }

void Scene::update(float newTime) {
    time = newTime;
    updateChain(root.get());
}

// Siblings iterate, children recurse: the stack grows with the nesting depth only.
void Scene::updateChain(Node* node) {
    for (; node; node = node->nextSibling.get()) {
        node->update(time);
        if (node->firstChild) updateChain(node->firstChild.get());
    }
}

void Scene::render(const Matrix4& newViewMatrix, const Ref<StateSet>& newStateSet, uint32_t newMask) {
    GF_ASSERT(newStateSet && newStateSet->device);
    Device& device = *newStateSet->device;
    storeMatrix(device, StandardMatrix::View, newViewMatrix);
    storeMatrix(device, StandardMatrix::ViewInverse, newViewMatrix.inverse());
    storeMatrix(device, StandardMatrix::ViewNormal, newViewMatrix.upper3x3());
    mask = newMask;
    viewMatrix = newViewMatrix;
    stateSet = newStateSet;
    drawChain(root.get());
}

// One traversal serves both passes: with mask 0 the mask test is skipped, which is the full pass.
void Scene::drawChain(Node* node) {
    for (; node; node = node->nextSibling.get()) {
        if (!node->enabled) continue;
        if (mask != 0 && (node->mask & mask) == 0) continue;
        bool isState = node->isState();
        if (isState) {
            static_cast<State*>(node)->apply(*stateSet);
        } else if (node->isDrawable()) {
            setDrawableMatrices(*node);
            static_cast<Drawable*>(node)->draw(stateSet->device, time);
        }
        if (node->firstChild) drawChain(node->firstChild.get());
        if (isState) static_cast<State*>(node)->restore(*stateSet);
    }
}

void Scene::setDrawableMatrices(const Node& node) {
    Device& device = *stateSet->device;
    // With program binding switched off (a capture drawing everything with its own program) the
    // program that actually draws is the device's, not the one on the stack.
    const Program* program = device.programBindingEnabled() ? stateSet->currentProgram() : nullptr;
    if (!program) program = device.program().get();
    if (!program) return;
    uint32_t used = static_cast<uint32_t>(program->standardMatrixMask);
    if (used == 0) return;
    const Matrix4& world = node.transform.worldMatrix;
    modelViewMatrix = viewMatrix * world;
    uploadModelViewMatrices(modelViewMatrix, device, used);
    if (used & bit(StandardMatrix::World)) device.setMatrix(StandardMatrix::World, world);
    if (used & bit(StandardMatrix::WorldNormal)) device.setMatrix(StandardMatrix::WorldNormal, world.upper3x3());
}

void Scene::setMatrices(const Matrix4& modelView, Device& device, uint32_t usedMask) {
    uploadModelViewMatrices(modelView, device, usedMask);
}

void Scene::releaseGraph() {
    // Each link is moved out of its node as the node is visited, so every node is visited once even
    // if a link was made twice, and the walk needs no recursion however long the chains are.
    std::vector<Ref<Node>> nodes;
    if (root) nodes.push_back(root);
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node* node = nodes[i].get();
        if (node->firstChild) nodes.push_back(std::move(node->firstChild));
        if (node->nextSibling) nodes.push_back(std::move(node->nextSibling));
    }
    root.reset();
    // Children die before their parents: releasing from the back frees leaves first, each of which
    // drops its parent link.
    while (!nodes.empty()) nodes.pop_back();
    stateSet.reset();
}

}  // namespace greyfern
