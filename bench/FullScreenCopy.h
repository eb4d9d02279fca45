#pragma once
// The yardstick every benchmark reports in: one full-screen copy. A textured quad covering the
// target, drawn with a pass-through fragment shader from an RGBA8 texture into an RGBA8 framebuffer
// of the same size, with blending, depth, stencil, scissor and culling off. Whatever the driver, a
// frame that costs N copies does N times the work of the cheapest full-screen pass it could be asked
// for, so figures from different benchmarks and machines compare. Measure it in the same run as the
// frame it is compared with: on a shared machine the absolute times drift.
//
// Needs a current OpenGL 3.3 context. Every binding and switch it touches is put back after each
// copy, so it can run between the frames of a device that caches state.
#include <cstdint>

namespace selvara::bench {

class FullScreenCopy {
public:
    FullScreenCopy(int32_t width, int32_t height);
    ~FullScreenCopy();
    FullScreenCopy(const FullScreenCopy&) = delete;
    FullScreenCopy& operator=(const FullScreenCopy&) = delete;

    // False when the program, texture or framebuffer could not be made.
    bool ok() const { return ready; }
    int32_t width() const { return copyWidth; }
    int32_t height() const { return copyHeight; }

    // One copy, finished (glFinish) before returning.
    void run();
    // Seconds per copy: the median of `repeats` finished copies after one warm-up copy.
    double seconds(int32_t repeats = 15);

private:
    int32_t copyWidth;
    int32_t copyHeight;
    bool ready = false;
    uint32_t program = 0;
    uint32_t texture = 0;
    uint32_t target = 0;
    uint32_t framebuffer = 0;
    uint32_t vertexArray = 0;
};

}  // namespace selvara::bench
