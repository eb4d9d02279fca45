#include "support/AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ALLOCATIONS_HOOKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ALLOCATIONS_HOOKED 1
#endif
#endif

#ifdef ALLOCATIONS_HOOKED
// From the sanitizer runtime's allocator and address-sanitizer interfaces.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
extern "C" size_t __asan_get_alloc_stack(void* address, void** trace, size_t size, int* threadId);
#endif

namespace selvara::test {

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
pthread_t countedThread;
thread_local bool insideHook = false;

// Libraries of the GL driver: what they allocate for a draw is theirs, not the frame's.
bool isDriverLibrary(const char* path) {
    for (const char* name : {"/dri/", "libGL", "libGLX", "libEGL", "libglapi", "libgallium", "libLLVM"})
        if (std::strstr(path, name)) return true;
    return false;
}

[[maybe_unused]] bool allocatedByDriver(const volatile void* address) {
#ifdef ALLOCATIONS_HOOKED
    void* trace[24];
    int thread = 0;
    const size_t frames = __asan_get_alloc_stack(const_cast<void*>(address), trace, 24, &thread);
    for (size_t i = 0; i < frames; ++i) {
        Dl_info info;
        if (dladdr(trace[i], &info) && info.dli_fname && isDriverLibrary(info.dli_fname)) return true;
    }
#endif
    return false;
}

[[maybe_unused]] void onAllocation(const volatile void* address, size_t) {
    if (!counting.load() || !pthread_equal(pthread_self(), countedThread) || insideHook) return;
    insideHook = true;
    if (!allocatedByDriver(address)) ++allocations;
    insideHook = false;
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
