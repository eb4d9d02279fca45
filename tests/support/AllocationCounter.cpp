#include "support/AllocationCounter.h"

#include <dlfcn.h>
#include <link.h>
#include <execinfo.h>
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

// The code of every loaded library and whether it is the driver's, gathered when counting starts
// (without allocating) so that an allocation's frames are told apart quickly.
struct CodeRange {
    uintptr_t start, end;
    bool driver;
};
constexpr int MaxRanges = 512;
CodeRange ranges[MaxRanges];
int rangeCount = 0;

int addRanges(dl_phdr_info* info, size_t, void*) {
    const bool driver = info->dlpi_name && isDriverLibrary(info->dlpi_name);
    for (int i = 0; i < info->dlpi_phnum && rangeCount < MaxRanges; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        ranges[rangeCount++] = {start, start + segment.p_memsz, driver};
    }
    return 0;
}

bool inDriver(const void* frame) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(frame);
    for (int i = 0; i < rangeCount; ++i)
        if (address >= ranges[i].start && address < ranges[i].end) return ranges[i].driver;
    return false;
}

[[maybe_unused]] bool anyInDriver(void* const* trace, size_t frames) {
    for (size_t i = 0; i < frames; ++i)
        if (inDriver(trace[i])) return true;
    return false;
}

[[maybe_unused]] bool allocatedByDriver(const volatile void* address) {
#ifdef ALLOCATIONS_HOOKED
    void* trace[24];
    int thread = 0;
    const size_t frames = __asan_get_alloc_stack(const_cast<void*>(address), trace, 24, &thread);
    if (anyInDriver(trace, frames)) return true;
    // The sanitizer's quick unwinder follows frame pointers and stops inside code built without them
    // (the driver's compiler, the C library's asprintf, a decompressor) before it reaches the driver
    // that called it; the full unwinder walks on.
    void* full[64];
    return anyInDriver(full, size_t(backtrace(full, 64)));
#else
    return false;
#endif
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
    // The full unwinder loads its library on first use: not while an allocation is being counted.
    static void* warmUp[4];
    static const bool installed = backtrace(warmUp, 4) >= 0 &&
                                  __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
    return installed;
#else
    return false;
#endif
}

void AllocationCounter::start() {
    rangeCount = 0;
    dl_iterate_phdr(addRanges, nullptr);
    countedThread = pthread_self();
    allocations = 0;
    counting = true;
}

long AllocationCounter::stop() {
    counting = false;
    return allocations.load();
}

}  // namespace selvara::test
