#include "engine/core/HeapRetention.h"

#include <malloc.h>

namespace greyfern {

void retainFreedHeap() {
#ifdef __GLIBC__
    // Blocks up to 32 MiB (the largest threshold the library takes) come from the heap rather than
    // a mapping of their own, and up to 1 GiB of free memory may stay at the heap's top.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

}  // namespace greyfern
