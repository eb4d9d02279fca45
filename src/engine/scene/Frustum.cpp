/*
 * Derives six inward-facing planes from a clip matrix by adding each axis row to its w row and
 * subtracting it, then normalising.
 */
#include "engine/scene/Frustum.h"

#include <cmath>

namespace greyfern {

Frustum Frustum::fromClipMatrix(const Matrix4& clip) {
    // With column vectors clip = M p, so -w <= x is (row 3 + row 0) . p >= 0, and so on for each side.
    auto row = [&clip](int r, float& a, float& b, float& c, float& d) {
        a = clip(r, 0);
        b = clip(r, 1);
        c = clip(r, 2);
        d = clip(r, 3);
    };
    float w[4];
    row(3, w[0], w[1], w[2], w[3]);
    Frustum frustum;
    for (int axis = 0; axis < 3; ++axis) {
        float r[4];
        row(axis, r[0], r[1], r[2], r[3]);
        for (int side = 0; side < 2; ++side) {
            const float sign = side == 0 ? 1.0f : -1.0f;
            float p[4];
            for (int k = 0; k < 4; ++k) p[k] = w[k] + sign * r[k];
            const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            // Axis 1, side 0 lands in slot 2, the bottom plane.
            FrustumPlane& plane = frustum.planes[size_t(axis * 2 + side)];
            if (length > 0.0f) {
                plane.normal = Vector3(p[0] / length, p[1] / length, p[2] / length);
                // The offset shares the normal's divisor, which keeps distance() in units
                // comparable with a radius: (0, 0, 2, 4) becomes normal (0, 0, 1), offset 2.
                plane.offset = p[3] / length;
            } else {
                plane.normal = Vector3(0.0f, 0.0f, 0.0f);
                // distance() is then 1 everywhere, never below a negated non-negative radius.
                plane.offset = 1.0f;
            }
        }
    }
    return frustum;
}

}  // namespace greyfern
