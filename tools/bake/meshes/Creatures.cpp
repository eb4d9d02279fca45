/*
 * Models two figures out of overlapping primitives: stretched spheres for the masses, tapered
 * tubes for limbs, horns and tail, and cones for spines and ears. Nothing is welded; the pieces
 * simply run into each other, and each figure is recorded as a single range. Paired parts come
 * from a loop over the signs -1 and 1 that mirrors one coordinate. The tubes are placed by
 * whatever frame the builder holds, so code that changes the frame has to restore it before the
 * next one.
 */
#include <cmath>

#include "common/Shapes.h"
#include "meshes/Meshes.h"

namespace selvara::bake {

namespace {
constexpr float Pi = 3.14159265f;

void ellipsoid(MeshBuilder& b, const Frame& base, Vector3 centre, Vector3 radii, float tiltX = 0.0f, float tiltZ = 0.0f) {
    // The scale stands last and so acts first, which keeps the radii along the ellipsoid's own
    // axes before it is tilted and moved.
    b.setFrame(base * Frame::translate(centre) * Frame::rotateX(tiltX) * Frame::rotateZ(tiltZ) * Frame::scale(radii));
    addSphere(b, {0, 0, 0}, 1.0f, 14, 20);
    // Leaves the builder at `base`, not at the frame it had before the call; the tubes that follow
    // rely on this.
    b.setFrame(base);
}

// A smooth limb through control points with a radius per point, resampled with a Catmull-Rom curve.
void sinew(MeshBuilder& b, const std::vector<Vector3>& points, const std::vector<float>& radii, int sides = 12) {
    // Needs at least two points and one radius for each. Four control points become 3 × 6 + 1 = 19
    // path points.
    std::vector<Vector3> path;
    std::vector<float> r;
    const int steps = 6;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // At the ends the missing neighbour is replaced by the end point itself: with four points
        // the first span uses 0, 0, 1, 2 and the last 1, 2, 3, 3.
        Vector3 p0 = points[i > 0 ? i - 1 : 0], p1 = points[i], p2 = points[i + 1], p3 = points[i + 2 < points.size() ? i + 2 : i + 1];
        // Stops short of t = 1, because the next span begins with that same point and a repeat
        // would leave a tube segment without length.
        for (int k = 0; k < steps; ++k) {
            float t = static_cast<float>(k) / steps, t2 = t * t, t3 = t2 * t;
            path.push_back((p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) * 0.5f);
            // Radii are blended linearly, so they stay between the two given values, where a cubic
            // could overshoot below zero at thin tips.
            r.push_back(radii[i] + (radii[i + 1] - radii[i]) * t);
        }
    }
    // The last control point is no span's start, so it is added here.
    path.push_back(points.back());
    r.push_back(radii.back());
    addTube(b, path, r, sides);
}
}  // namespace

// A gaunt standing figure: hunched torso, long arms ending in claws, digitigrade legs, a tail and
// swept-back horns. About 3.6 units tall, feet on y = 0, facing +z.
MeshBuilder buildCreature() {
    MeshBuilder b;
    b.beginRange();
    Frame base;
    ellipsoid(b, base, {0, 2.15f, 0}, {0.55f, 0.75f, 0.42f}, 0.25f);        // chest
    ellipsoid(b, base, {0, 1.55f, -0.1f}, {0.42f, 0.4f, 0.35f});            // hips
    ellipsoid(b, base, {0, 3.05f, 0.35f}, {0.32f, 0.3f, 0.38f}, 0.3f);      // head
    ellipsoid(b, base, {0, 2.92f, 0.68f}, {0.18f, 0.13f, 0.2f}, 0.2f);      // jaw
    for (int s = -1; s <= 1; s += 2) {
        float x = static_cast<float>(s);
        ellipsoid(b, base, {x * 0.14f, 3.12f, 0.66f}, {0.07f, 0.05f, 0.04f});  // eye ridges
        sinew(b, {{x * 0.18f, 3.28f, 0.3f}, {x * 0.35f, 3.55f, 0.05f}, {x * 0.5f, 3.62f, -0.35f}, {x * 0.55f, 3.5f, -0.65f}},
              {0.09f, 0.07f, 0.04f, 0.01f}, 8);                                  // horns
        sinew(b, {{x * 0.5f, 2.6f, 0.05f}, {x * 0.8f, 2.2f, 0.15f}, {x * 0.9f, 1.6f, 0.35f}, {x * 0.85f, 1.05f, 0.45f}},
              {0.17f, 0.12f, 0.1f, 0.07f});                                     // arms
        // Three claws per hand, all starting at the arm's last control point, which the curve
        // reaches exactly. Moving the hand means changing both places.
        for (int f = -1; f <= 1; ++f)
            sinew(b, {{x * 0.85f, 1.05f, 0.45f}, {x * (0.88f + f * 0.04f), 0.85f, 0.55f + f * 0.05f}, {x * (0.9f + f * 0.06f), 0.7f, 0.7f + f * 0.05f}},
                  {0.04f, 0.03f, 0.005f}, 6);                                     // claws
        sinew(b, {{x * 0.25f, 1.5f, -0.05f}, {x * 0.32f, 1.0f, 0.3f}, {x * 0.3f, 0.45f, -0.2f}, {x * 0.28f, 0.08f, 0.05f}},
              {0.2f, 0.14f, 0.09f, 0.07f});                                     // legs
        // Centre height and vertical radius are both 0.07, so the sole touches y = 0.
        ellipsoid(b, base, {x * 0.28f, 0.07f, 0.2f}, {0.12f, 0.07f, 0.26f});   // feet
    }
    sinew(b, {{0, 1.45f, -0.4f}, {0, 1.1f, -0.9f}, {0, 0.6f, -1.3f}, {0.2f, 0.25f, -1.8f}, {0.5f, 0.15f, -2.1f}},
          {0.16f, 0.12f, 0.08f, 0.05f, 0.01f});                                 // tail
    // Spines along the back.
    for (int i = 0; i < 6; ++i) {
        // Runs from 0 to 1 down the back: the first spine sits at y = 2.7 and is 0.35 long, the
        // last at y = 1.6 and 0.23 long.
        float t = i / 5.0f;
        Vector3 at(0, 2.7f - t * 1.1f, -0.35f - t * 0.12f);
        // This frame is not multiplied by `base`, so a figure moved through `base` would leave its
        // spines behind.
        b.setFrame(Frame::aligned(at, Vector3(0, 0.5f, -1.0f)));
        addCone(b, 0.07f, 0.0f, 0.35f - t * 0.12f, 8);
    }
    b.setFrame(Frame());
    b.endRange();
    return b;
}

// A stag for the pin screen: long legs, arched neck, antlers. About 4 units long (nose towards +x),
// 3.6 units tall to the antler tips, hooves on y = 0.
MeshBuilder buildAnimal() {
    MeshBuilder b;
    b.beginRange();
    Frame base;
    ellipsoid(b, base, {0, 1.75f, 0}, {1.2f, 0.5f, 0.45f});                  // body
    ellipsoid(b, base, {0.85f, 1.85f, 0}, {0.5f, 0.52f, 0.45f});             // chest
    sinew(b, {{0.95f, 2.0f, 0}, {1.3f, 2.5f, 0}, {1.45f, 2.85f, 0}}, {0.28f, 0.2f, 0.16f});  // neck
    // The tilt of 0.45 radians, about 26 degrees, matches the line to the muzzle, which lies 0.25
    // further forward and 0.12 lower.
    ellipsoid(b, base, {1.6f, 2.9f, 0}, {0.32f, 0.18f, 0.17f}, 0.0f, -0.45f); // head
    ellipsoid(b, base, {1.85f, 2.78f, 0}, {0.14f, 0.1f, 0.1f});              // muzzle
    for (int s = -1; s <= 1; s += 2) {
        float z = static_cast<float>(s);
        b.setFrame(Frame::aligned({1.45f, 3.05f, z * 0.12f}, Vector3(-0.3f, 0.6f, z * 1.0f)));
        addCone(b, 0.07f, 0.0f, 0.3f, 8);                                      // ears
        // Without this the antlers and legs below would be built in the ear's frame.
        b.setFrame(base);
        sinew(b, {{1.52f, 3.05f, z * 0.08f}, {1.45f, 3.4f, z * 0.25f}, {1.3f, 3.7f, z * 0.45f}, {1.1f, 3.85f, z * 0.6f}},
              {0.05f, 0.04f, 0.03f, 0.01f}, 6);                                 // antler beams
        // With only two control points both neighbours repeat the ends, so the tine comes out
        // straight.
        sinew(b, {{1.42f, 3.45f, z * 0.28f}, {1.6f, 3.7f, z * 0.35f}}, {0.03f, 0.008f}, 6);
        sinew(b, {{1.3f, 3.7f, z * 0.45f}, {1.45f, 3.95f, z * 0.5f}}, {0.025f, 0.006f}, 6);
        for (int front = 0; front < 2; ++front) {
            float x = front ? 0.8f : -0.85f;
            // Bends the legs in opposite directions: the forelegs go from x = 0.8 to 0.88 and back
            // to 0.76, the hind legs from -0.85 to -0.97 and then -0.79.
            float knee = front ? 0.08f : -0.12f;
            sinew(b, {{x, 1.6f, z * 0.28f}, {x + knee, 0.95f, z * 0.26f}, {x - knee * 0.5f, 0.4f, z * 0.25f}, {x, 0.06f, z * 0.25f}},
                  {0.17f, 0.08f, 0.06f, 0.05f}, 10);                            // legs
            ellipsoid(b, base, {x + 0.04f, 0.05f, z * 0.25f}, {0.08f, 0.06f, 0.06f});  // hooves
        }
    }
    sinew(b, {{-1.15f, 1.9f, 0}, {-1.35f, 1.85f, 0}, {-1.45f, 1.7f, 0}}, {0.1f, 0.07f, 0.02f}, 8);  // tail
    b.setFrame(Frame());
    b.endRange();
    (void)Pi;
    return b;
}

}  // namespace selvara::bake
