#pragma once
// Hand-made inputs for the post-processing tests: lit images and depth buffers of simple shapes.
// Rows run bottom-up, as GL stores them.
#include <cmath>
#include <vector>

#include "PostFixture.h"

namespace selvara::test {

// A black image with a white square of side `size` centred on (cx, cy).
inline Image brightSquare(int32_t width, int32_t height, int32_t cx, int32_t cy, int32_t size) {
    Image image(size_t(width * height), Rgba{0, 0, 0, 255});
    for (int32_t y = cy - size / 2; y < cy + (size + 1) / 2; ++y) {
        for (int32_t x = cx - size / 2; x < cx + (size + 1) / 2; ++x) image[size_t(y * width + x)] = {255, 255, 255, 255};
    }
    return image;
}

inline Image uniformImage(int32_t width, int32_t height, Rgba value) { return Image(size_t(width * height), value); }

// Checks of `cell` pixels, black and white.
inline Image checkerboard(int32_t width, int32_t height, int32_t cell) {
    Image image(size_t(width * height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t v = ((x / cell + y / cell) % 2) ? 255 : 0;
            image[size_t(y * width + x)] = {v, v, v, 255};
        }
    }
    return image;
}

// View distance of a pixel on one of two planes meeting at the vertical line x = 0, z = -apex
// (view space, camera looking down -z, vertical field of view 45 degrees). Each plane leans by
// `slope` units of depth per unit of x. A concave crease (a room's corner) shows the nearer of the two
// planes, a convex ridge the farther.
inline float foldDistance(int32_t width, int32_t height, int32_t px, int32_t py, float apex, float slope, bool concave) {
    const float tanHalf = std::tan(22.5f * 3.14159265f / 180.0f);
    float u = (float(px) + 0.5f) / float(width) * 2.0f - 1.0f;
    float v = (float(py) + 0.5f) / float(height) * 2.0f - 1.0f;
    float dx = u * tanHalf * float(width) / float(height);
    (void)v;
    // Ray p = t (dx, dy, -1); plane z = -apex - s * x (left) or z = -apex + s * x (right) for a crease.
    // Solving -t = -apex -+ s t dx gives t = apex / (1 -+ s dx).
    float sign = concave ? 1.0f : -1.0f;
    float left = apex / (1.0f - sign * slope * dx);
    float right = apex / (1.0f + sign * slope * dx);
    if (left <= 0.0f) left = 1e9f;
    if (right <= 0.0f) right = 1e9f;
    return concave ? std::min(left, right) : std::max(left, right);
}

inline std::vector<float> foldDepth(int32_t width, int32_t height, float apex, float slope, bool concave,
                                    float nearDistance, float farDistance) {
    std::vector<float> depth(size_t(width * height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            float z = foldDistance(width, height, x, y, apex, slope, concave);
            depth[size_t(y * width + x)] = PostFixture::windowDepth(z, nearDistance, farDistance);
        }
    }
    return depth;
}

}  // namespace selvara::test
