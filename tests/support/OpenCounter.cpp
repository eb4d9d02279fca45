/*
 * Interposes the C library's file-opening calls, records those made by one chosen thread and
 * forwards each to the real function. Every wrapper passes its path and return address to note,
 * which filters by the counting flag, the thread and the calling library. start must run on the
 * thread to be watched; stop ends the count, and paths stays valid until the next start.
 */
#include "support/OpenCounter.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace selvara::test {

namespace {

std::atomic<bool> counting{false};
std::atomic<long> opens{0};
pthread_t countedThread;
constexpr int KeptPaths = 4;
constexpr int PathLength = 256;
char keptPaths[KeptPaths][PathLength];
// Plain, unlike the atomics above: note changes it only on the counted thread.
int kept = 0;

bool isDriverLibrary(const char* path) {
    // Substrings are matched, so versioned names such as libGL.so.1 count as well.
    for (const char* name : {"/dri/", "libGL", "libGLX", "libEGL", "libglapi", "libgallium", "libLLVM"})
        if (std::strstr(path, name)) return true;
    return false;
}

void note(const char* path, void* caller) {
    // The flag is tested first, so countedThread is not read until start has set it.
    if (!counting.load() || !pthread_equal(pthread_self(), countedThread)) return;
    Dl_info info;
    if (caller && dladdr(caller, &info) && info.dli_fname && isDriverLibrary(info.dli_fname)) return;
    // Only the list is capped, not the count: six opens leave four paths and a total of 6. Longer
    // paths are cut to 255 characters.
    if (kept < KeptPaths) std::snprintf(keptPaths[kept++], PathLength, "%s", path ? path : "(null)");
    ++opens;
}

template <typename Function>
Function next(const char* name) {
    // RTLD_NEXT searches past this object; a plain lookup could find the wrapper itself and
    // recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The mode argument is there only when a file may be created.
mode_t modeOf(int flags, va_list arguments) {
    // O_TMPFILE shares a bit with O_DIRECTORY, so the whole mask is compared; otherwise opening a
    // directory would read an argument that was not passed.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

}  // namespace

void OpenCounter::start() {
    countedThread = pthread_self();
    opens = 0;
    kept = 0;
    // Raised last, once the thread and both counters are ready for note.
    counting = true;
}

long OpenCounter::stop() {
    counting = false;
    return opens.load();
}

std::vector<std::string> OpenCounter::paths() { return std::vector<std::string>(keptPaths, keptPaths + kept); }

}  // namespace selvara::test

using selvara::test::note;

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = selvara::test::modeOf(flags, arguments);
    va_end(arguments);
    // The return address must be taken here: inside note it would point into this executable, not
    // at the library that called. Noting precedes the real call, so failed opens count too.
    note(path, __builtin_return_address(0));
    // Looked up on the first call and kept for later ones.
    static const auto real = selvara::test::next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = selvara::test::modeOf(flags, arguments);
    va_end(arguments);
    note(path, __builtin_return_address(0));
    static const auto real = selvara::test::next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = selvara::test::modeOf(flags, arguments);
    va_end(arguments);
    note(path, __builtin_return_address(0));
    static const auto real = selvara::test::next<int (*)(int, const char*, int, ...)>("openat");
    return real(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = selvara::test::modeOf(flags, arguments);
    va_end(arguments);
    note(path, __builtin_return_address(0));
    static const auto real = selvara::test::next<int (*)(int, const char*, int, ...)>("openat64");
    return real(directory, path, flags, mode);
}

FILE* fopen(const char* path, const char* mode) {
    note(path, __builtin_return_address(0));
    static const auto real = selvara::test::next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    note(path, __builtin_return_address(0));
    static const auto real = selvara::test::next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}

}  // extern "C"
