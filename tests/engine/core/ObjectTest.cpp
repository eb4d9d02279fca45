/*
 * Checks that Ref counts its holders and destroys the Object once, when the last one lets go,
 * through copy, reset, self-assignment, reassignment and move.
 */
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

using namespace greyfern;

namespace {
// The destructor writes through the pointer, so the int must outlive the object; the tests declare
// it before the Ref.
struct Counted : Object {
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }
    int* destroyed;
};
}  // namespace

TEST(RefTest, ObjectHeldByOneRefIsDestroyedOnceWhenReleased) {
    int destroyed = 0;
    {
        Ref<Counted> ref(new Counted(&destroyed));
        EXPECT_EQ(ref->referenceCount(), 1);
        Ref<Counted> copy = ref;
        EXPECT_EQ(ref->referenceCount(), 2);
        copy.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefTest, SelfAssignmentKeepsTheObjectAlive) {
    int destroyed = 0;
    Ref<Counted> ref(new Counted(&destroyed));
    Ref<Counted>& alias = ref;
    ref = alias;
    // The count is 1 here, so releasing the old pointer before taking the new one would destroy
    // the very object being assigned.
    ref = ref.get();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(ref->referenceCount(), 1);
}

TEST(RefTest, AssigningAnotherObjectReleasesTheOld) {
    int first = 0, second = 0;
    Ref<Object> ref(new Counted(&first));
    ref = Ref<Object>(new Counted(&second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    Ref<Object> moved = std::move(ref);
    EXPECT_FALSE(ref);
    moved = nullptr;
    EXPECT_EQ(second, 1);
}
