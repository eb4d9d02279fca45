/*
 * Keeps an object's count in step with the handles that point at it. Construction goes through
 * acquire, destruction through release, and copy assignment, raw pointer assignment and reset
 * through assign; a move hands the pointer over without raising the count.
 */
#pragma once
// The handle through which shared objects are held. Copying takes a reference; assignment takes the
// new reference before dropping the old one, so assigning a handle to itself keeps the object alive.
#include <cstddef>
#include <utility>

namespace greyfern {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Implicit, so the result of new can be stored directly and goes from count 0 to 1. A
    // temporary handle around an object at count 0 destroys it on leaving scope.
    Ref(T* object) : pointer(object) { acquire(); }
    Ref(const Ref& other) : pointer(other.pointer) { acquire(); }
    Ref(Ref&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& other) : pointer(other.get()) { acquire(); }
    ~Ref() { release(); }

    Ref& operator=(const Ref& other) { return assign(other.pointer); }
    Ref& operator=(T* object) { return assign(object); }
    Ref& operator=(Ref&& other) noexcept {
        // Without this check a self-move would put the same pointer back and then release it,
        // leaving the count one short.
        if (this != &other) {
            T* old = pointer;
            pointer = std::exchange(other.pointer, nullptr);
            if (old) old->releaseReference();
        }
        return *this;
    }
    template <class U>
    Ref& operator=(const Ref<U>& other) { return assign(other.get()); }

    T* get() const { return pointer; }
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    bool operator==(const Ref& other) const { return pointer == other.pointer; }
    bool operator==(const T* other) const { return pointer == other; }
    bool operator==(std::nullptr_t) const { return pointer == nullptr; }

    void reset() { assign(nullptr); }

private:
    Ref& assign(T* object) {
        if (object) object->addReference();
        T* old = pointer;
        pointer = object;
        // Comes last because the release may run a destructor; by then this handle already holds
        // its new value.
        if (old) old->releaseReference();
        return *this;
    }
    void acquire() {
        if (pointer) pointer->addReference();
    }
    void release() {
        if (pointer) pointer->releaseReference();
        pointer = nullptr;
    }

    T* pointer = nullptr;
};

template <class T, class U>
Ref<T> refCast(const Ref<U>& from) {
    // A null source or an object of another type gives an empty handle; a match shares the same
    // count.
    return Ref<T>(dynamic_cast<T*>(from.get()));
}

}  // namespace greyfern
