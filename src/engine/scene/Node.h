#pragma once
// The scene graph's node: a transform rebuilt from position, rotation, scale and pivot on every
// update, the controllers that animate it, and strong links to its parent, next sibling and first
// child. Because the links are strong both ways a tree keeps itself alive; whoever owns a tree breaks
// the child and sibling links before letting it go (Scene does this on destruction). The tree
// operations below are for building content, never for use during a traversal.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Controller.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace greyfern {

class Device;

// Bits of Transform::mode.
namespace TransformMode {
constexpr uint32_t Position = 1;
constexpr uint32_t Rotation = 2;
constexpr uint32_t Scale = 4;
constexpr uint32_t Pivot = 8;
// Local and world matrices are written from outside and never rebuilt.
constexpr uint32_t Fixed = 16;
}  // namespace TransformMode

// Kind codes the traversals switch on. States compare equal, drawables and lights test their bit;
// a light's type is its kind minus Light.
namespace NodeKind {
constexpr int32_t Group = 0x101;
constexpr int32_t State = 0x103;
constexpr int32_t Camera = 0x200;
constexpr int32_t Drawable = 0x400;
constexpr int32_t Light = 0x800;
}  // namespace NodeKind

// Rotation angles are radians: x = heading (about Y), y = pitch (about X), z = bank (about Z).
struct Transform {
    uint32_t mode = 0;
    Vector3 position;
    Vector3 rotation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Vector3 pivot;
    Matrix4 localMatrix;
    Vector3 worldPosition;
    Matrix4 worldMatrix;
};

// Ry(h) Rx(p) Rz(b): a point is banked first, then pitched, then headed.
Matrix4 headingPitchBank(const Vector3& rotation);

class Node : public Object {
public:
    explicit Node(int32_t kind);
    ~Node() override;

    virtual void beginUpdate(float time) {}
    // Controllers, local matrix, transformUpdated, world matrix. Does not descend into children.
    void update(float time);
    virtual void transformUpdated(float time) {}

    // False, and nothing changes, when the controller is already attached.
    bool addController(const Ref<Controller>& controller);

    void updateLocal();
    void updateWorld(const Matrix4& parentWorld);

    int32_t kind() const { return nodeKind; }
    bool isState() const { return nodeKind == NodeKind::State; }
    bool isDrawable() const { return (nodeKind & NodeKind::Drawable) != 0; }
    bool isLight() const { return (nodeKind & NodeKind::Light) != 0; }
    bool isCamera() const { return nodeKind == NodeKind::Camera; }

    Transform transform;
    Ref<Node> parent;
    Ref<Node> nextSibling;
    Ref<Node> firstChild;
    std::vector<Ref<Controller>> controllers;
    std::string name;
    bool enabled = true;
    // Masked drawing passes enter the node only when this shares a bit with the pass's mask.
    uint32_t mask = 0;

private:
    const int32_t nodeKind;
};

// The plain inner node of the tree.
class Group : public Node {
public:
    Group() : Node(NodeKind::Group) {}
};

// A leaf that issues draw calls. The drawing traversal sets the matrix uniforms of the current
// program before calling draw.
class Drawable : public Node {
public:
    explicit Drawable(int32_t kind = NodeKind::Drawable) : Node(kind) {}
    virtual void draw(Ref<Device>& device, float time) = 0;
};

// Makes child the last child of parent.
void addChild(const Ref<Node>& parent, const Ref<Node>& child);
// Links sibling (with its own sibling chain) behind node: at the end of node's chain when append is
// true, directly after node otherwise. Every linked-in node takes node's parent.
void insertSibling(const Ref<Node>& node, const Ref<Node>& sibling, bool append);
// Makes child the first child of parent and hangs parent's former children below the deepest first
// descendant of child. Builds chains of state nodes: group -> program -> sampler set -> models.
void interpose(const Ref<Node>& parent, const Ref<Node>& child);
// Moves node, with its subtree, behind the last of its siblings, so that it is drawn after them. The
// node must have a parent.
void moveBehindSiblings(const Ref<Node>& node);

}  // namespace greyfern
