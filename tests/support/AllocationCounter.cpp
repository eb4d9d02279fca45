#include "support/AllocationCounter.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ALLOCATIONS_HOOKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ALLOCATIONS_HOOKED 1
#endif
#endif

#ifdef ALLOCATIONS_HOOKED
// From the sanitizer runtime's allocator interface.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace selvara::test {

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
pthread_t countedThread;

[[maybe_unused]] void onAllocation(const volatile void*, size_t) {
    if (counting.load() && pthread_equal(pthread_self(), countedThread)) ++allocations;
}
[[maybe_unused]] void onRelease(const volatile void*) {}

}  // namespace

bool AllocationCounter::available() {
#ifdef ALLOCATIONS_HOOKED
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
    return installed;
#else
    return false;
#endif
}

void AllocationCounter::start() {
    countedThread = pthread_self();
    allocations = 0;
    counting = true;
}

long AllocationCounter::stop() {
    counting = false;
    return allocations.load();
}

}  // namespace selvara::test
