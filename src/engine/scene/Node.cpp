/*
 * Keeps a tree linked by parent, first child and next sibling, and turns each node's position,
 * rotation, scale and pivot into matrices. An update runs the controllers, rebuilds the local
 * matrix as the mode bits ask, then derives the world matrix from the parent's. It does not
 * descend into children, so a parent must be updated before them. The free functions at the end
 * edit the links and set the parent of the nodes they hang in a new place.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"

namespace greyfern {

namespace {

// Writes the upper 3x3 of m as rotation * diag(scale) and the translation column; the bottom row
// becomes (0, 0, 0, 1).
void compose(Matrix4& m, const float r[9], const Vector3& t, const Vector3& s) {
    m.m[0] = r[0] * s.x; m.m[1] = r[1] * s.y; m.m[2] = r[2] * s.z; m.m[3] = t.x;
    m.m[4] = r[3] * s.x; m.m[5] = r[4] * s.y; m.m[6] = r[5] * s.z; m.m[7] = t.y;
    m.m[8] = r[6] * s.x; m.m[9] = r[7] * s.y; m.m[10] = r[8] * s.z; m.m[11] = t.z;
    m.m[12] = 0.0f; m.m[13] = 0.0f; m.m[14] = 0.0f; m.m[15] = 1.0f;
}

// Ry(h) Rx(p) Rz(b) with Ry rows (c,0,-s)(0,1,0)(s,0,c), Rx rows (1,0,0)(0,c,s)(0,-s,c) and Rz rows
// (c,s,0)(-s,c,0)(0,0,1).
void rotationHPB(const Vector3& r, float out[9]) {
    // x is heading, y pitch and z bank, in radians. A heading of a quarter turn alone takes (1, 0,
    // 0) to (0, 0, 1) and (0, 0, 1) to (-1, 0, 0).
    float ch = std::cos(r.x), sh = std::sin(r.x);
    float cp = std::cos(r.y), sp = std::sin(r.y);
    float cb = std::cos(r.z), sb = std::sin(r.z);
    out[0] = ch * cb - sh * sp * sb; out[1] = ch * sb + sh * sp * cb; out[2] = -sh * cp;
    out[3] = -cp * sb;               out[4] = cp * cb;                out[5] = sp;
    out[6] = sh * cb + ch * sp * sb; out[7] = sh * sb - ch * sp * cb; out[8] = ch * cp;
}

// Ry(h) Rz(b) Rx(p), the factor order of the combined position-rotation-scale case. The angles are
// negated before their sines and cosines, which with the standard right-handed rotations gives the
// same matrices as above.
void rotationHBP(const Vector3& r, float out[9]) {
    // The two negations cancel, so sh is plainly sin(r.x). Only the factor order differs from
    // rotationHPB, and the results agree whenever pitch or bank is 0.
    float ch = std::cos(-r.x), sh = -std::sin(-r.x);
    float cp = std::cos(-r.y), sp = -std::sin(-r.y);
    float cb = std::cos(-r.z), sb = -std::sin(-r.z);
    out[0] = ch * cb; out[1] = ch * sb * cp + sh * sp; out[2] = ch * sb * sp - sh * cp;
    out[3] = -sb;     out[4] = cb * cp;                out[5] = cb * sp;
    out[6] = sh * cb; out[7] = sh * sb * cp - ch * sp; out[8] = sh * sb * sp + ch * cp;
}

constexpr float Identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr Vector3 Unit{1.0f, 1.0f, 1.0f};

}  // namespace

Matrix4 headingPitchBank(const Vector3& rotation) {
    float r[9];
    rotationHPB(rotation, r);
    Matrix4 m;
    compose(m, r, Vector3(), Unit);
    return m;
}

Node::Node(int32_t kind) : nodeKind(kind) {}

Node::~Node() {
    controllers.clear();
    parent.reset();
    nextSibling.reset();
    firstChild.reset();
}

void Node::update(float time) {
    beginUpdate(time);
    // A controller may attach another one; the length is read again after every call.
    for (size_t i = 0; i < controllers.size(); ++i) controllers[i]->update(*this, time);
    updateLocal();
    // An override sees this update's local matrix but still the world matrix of the previous one.
    transformUpdated(time);
    if (parent) {
        updateWorld(parent->transform.worldMatrix);
    } else if (!(transform.mode & TransformMode::Fixed)) {
        transform.worldMatrix = transform.localMatrix;
        transform.worldPosition = transform.localMatrix.getTranslation();
    }
}

void Node::updateLocal() {
    Transform& t = transform;
    // A fixed node keeps the matrices it was given: updateWorld and the root case in update skip
    // it as well.
    if (t.mode & TransformMode::Fixed) return;
    float r[9];
    // The low bits add up: 1 for position, 2 for rotation, 4 for scale. Values 6 and 8 to 15 take
    // the default case.
    switch (t.mode & 15u) {
        case 0:
            t.localMatrix = Matrix4();
            break;
        case 1:
            compose(t.localMatrix, Identity3, t.position, Unit);
            break;
        case 2:
            rotationHPB(t.rotation, r);
            compose(t.localMatrix, r, Vector3(), Unit);
            break;
        case 3:
            rotationHPB(t.rotation, r);
            compose(t.localMatrix, r, t.position, Unit);
            break;
        case 4:
            compose(t.localMatrix, Identity3, Vector3(), t.scale);
            break;
        case 5:
            compose(t.localMatrix, Identity3, t.position, t.scale);
            break;
        // Only this combination uses the other factor order, so a node with both pitch and bank
        // turns differently here than in mode 3.
        case 7:
            rotationHBP(t.rotation, r);
            compose(t.localMatrix, r, t.position, t.scale);
            break;
        default: {
            // T(position) R S T(-pivot): the pivot moves to the origin before rotation and scale and is
            // not moved back; only position is added afterwards.
            rotationHPB(t.rotation, r);
            compose(t.localMatrix, r, Vector3(), t.scale);
            // The pivot point ends up at position. With pivot (1, 0, 0), scale 2, no rotation and
            // position (5, 0, 0), shifted is (-2, 0, 0) and the translation (3, 0, 0), so the
            // pivot lands on 2 + 3 = 5.
            Vector3 shifted = t.localMatrix.transformVector(-t.pivot);
            t.localMatrix.setTranslation(shifted + t.position);
            break;
        }
    }
}

void Node::updateWorld(const Matrix4& parentWorld) {
    if (transform.mode & TransformMode::Fixed) return;
    transform.worldMatrix = parentWorld * transform.localMatrix;
    transform.worldPosition = transform.worldMatrix.getTranslation();
}

bool Node::addController(const Ref<Controller>& controller) {
    GF_ASSERT(controller);
    // Attached twice, a controller would run twice in every update.
    if (std::find(controllers.begin(), controllers.end(), controller) != controllers.end()) return false;
    controllers.push_back(controller);
    return true;
}

// The first child goes through interpose, which with no former children just links the two; later
// ones join the end of the sibling list.
void addChild(const Ref<Node>& parent, const Ref<Node>& child) {
    GF_ASSERT(parent && child);
    if (!parent->firstChild)
        interpose(parent, child);
    else
        insertSibling(parent->firstChild, child, true);
}

void insertSibling(const Ref<Node>& node, const Ref<Node>& sibling, bool append) {
    GF_ASSERT(node && sibling);
    if (append) {
        Node* last = node.get();
        while (last->nextSibling) last = last->nextSibling.get();
        last->nextSibling = sibling;
    } else {
        // Kept before the link is overwritten, or the rest of the list would be lost. sibling may
        // head a chain of its own: X, Y inserted after A in A, C gives A, X, Y, C.
        Ref<Node> after = node->nextSibling;
        node->nextSibling = sibling;
        Node* last = sibling.get();
        while (last->nextSibling) last = last->nextSibling.get();
        last->nextSibling = after;
    }
    for (Node* n = sibling.get(); n; n = n->nextSibling.get()) {
        if (n == node.get()) break;
        n->parent = node->parent;
    }
}

// Puts child between parent and its present children. If parent holds A and B, and child C already
// has D below it, the result is parent, C, D, and then A and B under D.
void interpose(const Ref<Node>& parent, const Ref<Node>& child) {
    GF_ASSERT(parent && child);
    Ref<Node> former = parent->firstChild;
    parent->firstChild = child;
    child->parent = parent;
    if (!former) return;
    Node* deepest = child.get();
    while (deepest->firstChild) deepest = deepest->firstChild.get();
    // The walk stopped where firstChild is empty, so no existing child is overwritten here.
    deepest->firstChild = former;
    for (Node* n = former.get(); n; n = n->nextSibling.get()) n->parent = deepest;
}

void moveBehindSiblings(const Ref<Node>& node) {
    GF_ASSERT(node && node->parent);
    if (!node->nextSibling) return;
    Node* parent = node->parent.get();
    if (parent->firstChild.get() == node.get()) {
        parent->firstChild = node->nextSibling;
    } else {
        // The search has no end test: it relies on node really being in its parent's list.
        Node* before = parent->firstChild.get();
        while (before->nextSibling.get() != node.get()) before = before->nextSibling.get();
        before->nextSibling = node->nextSibling;
    }
    Node* last = node->nextSibling.get();
    while (last->nextSibling) last = last->nextSibling.get();
    // The nodes after this one are already linked from the parent or the node before, so the link
    // can go. Left in place, it would close the list into a ring: for A, B, C with A moved, C
    // would lead to A and A back to B.
    node->nextSibling.reset();
    last->nextSibling = node;
}

}  // namespace greyfern
