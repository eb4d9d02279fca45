#pragma once
// Root of every shared engine and show class. Lifetime is an intrusive reference count held through
// Ref: a new object starts at 0, the first Ref brings it to 1, and the release that brings it to 0 or
// below destroys it. Counts are plain integers: everything runs on the main thread.
#include <cstdint>

namespace greyfern {

class Object {
public:
    Object() = default;
    Object(const Object&) : refCount(0) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    void addReference() { ++refCount; }
    void releaseReference() {
        if (--refCount <= 0) delete this;
    }
    int32_t referenceCount() const { return refCount; }

private:
    int32_t refCount = 0;
};

}  // namespace greyfern
