#pragma once
// Counts the heap allocations one thread makes while counting is on. The sanitizer runtime reports
// every allocation to a hook, so this works in the sanitizer build only; elsewhere `available` is
// false and a test skips its check. Allocations of other threads are not counted, nor those the GL
// driver makes inside a GL call (recognised by its libraries on the allocation's stack): a frame is
// judged by what the show's own code allocates.
namespace selvara::test {

class AllocationCounter {
public:
    // Whether the hook is installed (installs it on the first call).
    static bool available();
    // Counts this thread's allocations from now on, starting at 0.
    static void start();
    // Stops counting and returns how many allocations were seen.
    static long stop();
};

}  // namespace selvara::test
