/*
 * Checks how a Node builds its local and world matrices from its transform mode, how controllers
 * run in update, and how the functions that edit the tree relink it. A node points to its first
 * child, its next sibling and its parent, and all of these links hold references. A linked tree
 * therefore keeps itself alive, which is why tests that link nodes cut the links before they end.
 * The matrix tests use the node helper, which fills in a transform and runs one update.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Node.h"

using namespace greyfern;

namespace {

constexpr float Pi = 3.14159265f;

// The single-axis rotations as the engine defines them (a positive heading turns +Z towards -X).
Matrix4 ry(float a) { return Matrix4::rotationY(-a); }
// Negated like the heading, so all three angles turn the opposite way to Matrix4's own rotations.
Matrix4 rx(float a) { return Matrix4::rotationX(-a); }
Matrix4 rz(float a) { return Matrix4::rotationZ(-a); }

void expectNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

void expectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Returns a parentless node whose matrices are already computed, since update has run once at time
// 0.
Ref<Node> node(uint32_t mode, Vector3 position = {}, Vector3 rotation = {}, Vector3 scale = {1, 1, 1},
               Vector3 pivot = {}) {
    Ref<Node> n(new Group());
    n->transform.mode = mode;
    n->transform.position = position;
    n->transform.rotation = rotation;
    n->transform.scale = scale;
    n->transform.pivot = pivot;
    n->update(0.0f);
    return n;
}

// Records that update was called and with what time; lastTime starts at -1 so an update at time 0
// can be told from none.
struct CountingController : Controller {
    void update(Node& node, float time) override {
        ++calls;
        lastTime = time;
    }
    int calls = 0;
    float lastTime = -1.0f;
};

// Counts destructions in an int owned by the test, which has to outlive the node.
struct Counted : Group {
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }
    int* destroyed;
};

}  // namespace

TEST(NodeTest, ModeZeroWithoutParentEndsWithIdentityMatrices) {
    // Position, rotation and scale are set but the mode selects none of them, so they must have no
    // effect.
    Ref<Node> n = node(0, {5, 6, 7}, {1, 2, 3}, {2, 2, 2});
    EXPECT_EQ(n->transform.localMatrix, Matrix4::identity());
    EXPECT_EQ(n->transform.worldMatrix, Matrix4::identity());
    EXPECT_EQ(n->transform.worldPosition, Vector3());
}

TEST(NodeTest, ModeTableMatchesTheProductsOfItsFactors) {
    Vector3 p{1, -2, 3}, r{0.3f, -0.7f, 1.1f}, s{2, 3, 0.5f}, v{0.25f, -1.5f, 2};
    Matrix4 T = Matrix4::translation(p), S = Matrix4::scaling(s);
    Matrix4 R = ry(r.x) * rx(r.y) * rz(r.z);
    Matrix4 pivotBack = Matrix4::translation(-v);
    struct Case {
        uint32_t mode;
        // Modes 1 to 5 and 7 apply just the factors their bits select: 1 position, 2 rotation, 4
        // scale. Modes 6, 8 and 15 use the full product, with the position and the pivot, even
        // where their bits are clear. Mode 7 also turns in another order than mode 3: heading,
        // bank, pitch instead of heading, pitch, bank.
        Matrix4 expected;
    } cases[] = {
        {1, T},
        {2, R},
        {3, T * R},
        {4, S},
        {5, T * S},
        {7, T * ry(r.x) * rz(r.z) * rx(r.y) * S},
        {6, T * R * S * pivotBack},
        {8, T * R * S * pivotBack},
        {15, T * R * S * pivotBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        expectNear(node(c.mode, p, r, s, v)->transform.localMatrix, c.expected);
    }
    EXPECT_EQ(headingPitchBank(r).m[15], 1.0f);
    expectNear(headingPitchBank(r), R);
}

TEST(NodeTest, ModesThreeAndSevenAgreeOnOneAngleAndDifferOnTwo) {
    Vector3 point{0, 0, 1};
    // A quarter turn of heading takes +Z to -X in both modes.
    Ref<Node> three = node(3, {}, {Pi / 2, 0, 0});
    Ref<Node> seven = node(7, {}, {Pi / 2, 0, 0});
    expectNear(three->transform.localMatrix.transformPoint(point), {-1, 0, 0});
    expectNear(seven->transform.localMatrix.transformPoint(point), {-1, 0, 0});

    Ref<Node> threeTwo = node(3, {}, {0.5f, 0.8f, 0});
    Ref<Node> sevenTwo = node(7, {}, {0.5f, 0.8f, 0});
    // Pitch then heading is the same in both orders only when bank is zero; with bank they differ.
    Ref<Node> threeBank = node(3, {}, {0.5f, 0.8f, 0.3f});
    Ref<Node> sevenBank = node(7, {}, {0.5f, 0.8f, 0.3f});
    expectNear(threeTwo->transform.localMatrix, sevenTwo->transform.localMatrix);
    Vector3 a = threeBank->transform.localMatrix.transformPoint({1, 0, 0});
    Vector3 b = sevenBank->transform.localMatrix.transformPoint({1, 0, 0});
    // Pitch leaves the X axis where it is, so mode 7 gives it bank and heading alone, while mode 3
    // pitches it after the bank. The two results lie about 0.23 apart, well over the limit.
    EXPECT_GT((a - b).length(), 0.05f);
}

TEST(NodeTest, PivotMovesToTheOriginAndIsNotMovedBack) {
    // Subtracting the pivot and adding the position cancel out here, so points stay put. If the
    // pivot were added back at the end, the origin would land at (1, 0, 0).
    Ref<Node> n = node(TransformMode::Pivot | TransformMode::Position, {1, 0, 0}, {}, {1, 1, 1}, {1, 0, 0});
    expectNear(n->transform.localMatrix.transformPoint({1, 0, 0}), {1, 0, 0});
    expectNear(n->transform.localMatrix.transformPoint({0, 0, 0}), {0, 0, 0});
}

TEST(NodeTest, FixedModeKeepsItsMatricesButStillRunsControllers) {
    Ref<Node> n(new Group());
    Ref<Node> parent(new Group());
    n->parent = parent;
    parent->transform.mode = TransformMode::Position;
    parent->transform.position = {9, 9, 9};
    parent->update(0.0f);
    n->transform.mode = TransformMode::Fixed | TransformMode::Position;
    n->transform.position = {1, 2, 3};
    // Neither matrix fits the position or the parent, so any recomputation in update would show.
    n->transform.localMatrix = Matrix4::scaling({2, 2, 2});
    n->transform.worldMatrix = Matrix4::translation({4, 5, 6});
    Ref<CountingController> controller(new CountingController());
    n->addController(controller);
    n->update(3.0f);
    EXPECT_EQ(n->transform.localMatrix, Matrix4::scaling({2, 2, 2}));
    EXPECT_EQ(n->transform.worldMatrix, Matrix4::translation({4, 5, 6}));
    EXPECT_EQ(controller->calls, 1);
    EXPECT_EQ(controller->lastTime, 3.0f);
    n->parent.reset();
}

TEST(NodeTest, WorldMatrixComposesTheParentsWorldMatrix) {
    Ref<Node> parent = node(TransformMode::Position, {0, 10, 0});
    Ref<Node> child(new Group());
    addChild(parent, child);
    child->transform.mode = TransformMode::Position;
    child->transform.position = {1, 0, 0};
    // Uses the parent's world matrix as it stands; the parent was updated when the helper built
    // it.
    child->update(0.0f);
    expectNear(child->transform.worldPosition, {1, 10, 0});
    parent->firstChild.reset();
}

TEST(NodeTest, AddControllerTwiceReturnsFalseAndKeepsOneEntry) {
    Ref<Node> n(new Group());
    Ref<Controller> c(new CountingController());
    EXPECT_TRUE(n->addController(c));
    // Adding the same controller again is refused, so it is not run twice in one update.
    EXPECT_FALSE(n->addController(c));
    EXPECT_EQ(n->controllers.size(), 1u);
}

TEST(NodeTest, AddChildLinksSecondChildBehindTheFirst) {
    Ref<Node> parent(new Group()), a(new Group()), b(new Group());
    addChild(parent, a);
    EXPECT_EQ(parent->firstChild, a);
    EXPECT_EQ(a->parent, parent);
    addChild(parent, b);
    EXPECT_EQ(parent->firstChild, a);
    EXPECT_EQ(a->nextSibling, b);
    EXPECT_EQ(b->parent, parent);
    // Without this the parent and its children would hold each other and never be freed.
    parent->firstChild.reset();
    a->nextSibling.reset();
}

TEST(NodeTest, InsertSiblingWithoutAppendSplicesTheChainAfterTheNode) {
    Ref<Node> parent(new Group()), a(new Group()), c(new Group()), x(new Group()), y(new Group());
    addChild(parent, a);
    addChild(parent, c);
    // The inserted node brings its own sibling, so a whole chain goes in: a, c becomes a, x, y, c,
    // and both new nodes get the parent of a.
    x->nextSibling = y;
    insertSibling(a, x, false);
    EXPECT_EQ(a->nextSibling, x);
    EXPECT_EQ(y->nextSibling, c);
    EXPECT_EQ(x->parent, parent);
    EXPECT_EQ(y->parent, parent);
    parent->firstChild.reset();
    for (Node* n : {a.get(), x.get(), y.get()}) n->nextSibling.reset();
}

TEST(NodeTest, MoveBehindSiblingsRelinksTheChainWithTheNodeLast) {
    // Which of three children moves, and the chain's order afterwards.
    const struct {
        // The index of the child that moves. Child 2 is already last, so that case must leave the
        // order alone.
        int moved;
        int order[3];
    } cases[] = {{0, {1, 2, 0}}, {1, {0, 2, 1}}, {2, {0, 1, 2}}};
    for (const auto& c : cases) {
        Ref<Node> parent(new Group());
        Ref<Node> children[3] = {Ref<Node>(new Group()), Ref<Node>(new Group()), Ref<Node>(new Group())};
        // Gives the moved node a child of its own, to show that its subtree stays attached.
        addChild(children[c.moved], Ref<Node>(new Group()));
        for (const Ref<Node>& child : children) addChild(parent, child);
        moveBehindSiblings(children[c.moved]);
        Node* n = parent->firstChild.get();
        for (int k = 0; k < 3; ++k, n = n->nextSibling.get()) {
            ASSERT_EQ(n, children[c.order[k]].get()) << "moved " << c.moved << ", place " << k;
            EXPECT_EQ(n->parent, parent);
        }
        // The chain must end after three nodes; a leftover link would lead back into it.
        EXPECT_EQ(n, nullptr);
        EXPECT_TRUE(children[c.moved]->firstChild) << "the subtree moves with the node";
        parent->firstChild.reset();
        for (const Ref<Node>& child : children) {
            child->nextSibling.reset();
            // The moved node and its own child also hold each other, so that link is cut from both
            // ends.
            if (child->firstChild) child->firstChild->parent.reset();
            child->firstChild.reset();
        }
    }
}

TEST(NodeTest, InterposeIntoAChainHangsFormerChildrenBelowTheDeepestFirstDescendant) {
    Ref<Node> parent(new Group()), a(new Group()), b(new Group()), q(new Group()), d(new Group());
    addChild(parent, a);
    addChild(parent, b);
    addChild(q, d);
    // q takes the place of the chain a, b below the parent. The chain moves under d, the end of
    // q's first-child path, so q keeps its own child and both a and b get d as their parent.
    interpose(parent, q);
    EXPECT_EQ(parent->firstChild, q);
    EXPECT_EQ(q->parent, parent);
    EXPECT_EQ(q->firstChild, d);
    EXPECT_EQ(d->firstChild, a);
    EXPECT_EQ(a->nextSibling, b);
    EXPECT_EQ(a->parent, d);
    EXPECT_EQ(b->parent, d);
    parent->firstChild.reset();
    q->firstChild.reset();
    d->firstChild.reset();
    a->nextSibling.reset();
}

TEST(NodeTest, TreeKeepsItselfAliveUntilItsLinksAreBroken) {
    int destroyed = 0;
    Ref<Node> root(new Counted(&destroyed));
    Ref<Node> child(new Counted(&destroyed));
    Ref<Node> grandchild(new Counted(&destroyed));
    addChild(root, child);
    addChild(child, grandchild);
    // Plain pointers hold no reference, so they show whether the links alone keep the nodes alive.
    // They stay valid because nothing has been destroyed yet.
    Node* rawRoot = root.get();
    Node* rawChild = child.get();
    root.reset();
    child.reset();
    grandchild.reset();
    EXPECT_EQ(destroyed, 0);
    Ref<Node> keep(rawRoot);
    // Goes from the bottom up: cutting this link frees the grandchild and with it the reference it
    // held on the child. The next line then frees the child, after which rawChild may not be used,
    // and dropping keep frees the root.
    rawChild->firstChild.reset();
    keep->firstChild.reset();
    keep.reset();
    EXPECT_EQ(destroyed, 3);
}
