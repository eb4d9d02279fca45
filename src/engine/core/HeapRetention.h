#pragma once
// How the process's heap hands memory back to the system. Mesa's software renderer allocates and
// frees its vertex buffers, several megabytes for a draw of ten thousand instances, on every draw; by
// default the C library returns such blocks to the kernel when they are freed and faults the pages
// back in, zero-filled, when the next draw asks again, which costs the drawing thread a few
// milliseconds per frame. Retaining freed memory keeps those pages in the process instead; the
// heap then never shrinks below its peak.
namespace greyfern {

// Large blocks come from the heap, and the heap's free top is kept. Call once, first thing in main,
// before any thread starts.
void retainFreedHeap();

}  // namespace greyfern
