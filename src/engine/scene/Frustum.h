#pragma once
// The six planes of what a camera sees, for deciding on the CPU which instances of an instanced draw
// can reach the screen. The planes are taken from a clip matrix (projection times model-view, or
// any product that ends in clip space), so they live in that matrix's input space: give it the
// projection times the model-view of an instanced drawable and the test takes the instances' own
// model-space bounding spheres, whatever scale the drawable's transform carries.
#include <array>

#include "engine/core/Matrix4.h"
#include "engine/core/Vector3.h"

namespace greyfern {

struct FrustumPlane {
    Vector3 normal;
    float offset = 0.0f;
    // Signed distance of p from the plane; positive on the inner side.
    float distance(const Vector3& p) const { return normal.x * p.x + normal.y * p.y + normal.z * p.z + offset; }
};

class Frustum {
public:
    // Left, right, bottom, top, near, far: the clip volume -w <= x, y, z <= w of `clip`, each plane
    // with a unit normal pointing inwards. A plane the matrix makes degenerate (a zero normal) is
    // kept as one every point lies inside, so it culls nothing.
    static Frustum fromClipMatrix(const Matrix4& clip);

    // False only when the sphere lies wholly outside one of the planes. A sphere near a corner, outside
    // two planes' intersection but not wholly outside either, counts as visible: the test never drops
    // an instance that could show, it only keeps a few that do not.
    bool intersectsSphere(const Vector3& centre, float radius) const {
        for (const FrustumPlane& plane : planes)
            if (plane.distance(centre) < -radius) return false;
        return true;
    }

    // The same for the capsule around the segment a-b: false only when both ends lie more than radius
    // outside one plane (a column of instances of unknown height between two bounds).
    bool intersectsCapsule(const Vector3& a, const Vector3& b, float radius) const {
        for (const FrustumPlane& plane : planes)
            if (plane.distance(a) < -radius && plane.distance(b) < -radius) return false;
        return true;
    }

    std::array<FrustumPlane, 6> planes;
};

}  // namespace greyfern
