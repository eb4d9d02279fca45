/*
 * Converts between directions and the heading and pitch of the scene file, in both directions.
 * aimAt() normalises the line between two points and solves for the angles by kind of item;
 * aimedAxis() evaluates the same formulas forwards, so a change to one must be mirrored in the
 * other.
 */
#include "scenes/Aim.h"

#include <algorithm>
#include <cmath>

using greyfern::Vector3;

namespace selvara::bake {

namespace {

// Angles that put the node's +z axis along the unit direction n.
Aim plusZAlong(const Vector3& n) {
    Aim aim;
    // Rounding can push a unit component just past 1, where asin would give NaN.
    aim.pitch = -std::asin(std::clamp(n.y, -1.0f, 1.0f));
    aim.heading = std::atan2(n.x, n.z);
    return aim;
}

}  // namespace

Aim aimAt(AimedItem item, const Vector3& from, const Vector3& to) {
    const Vector3 d = to - from;
    const float length = d.length();
    // Written as a negation so that a NaN length is caught too.
    if (!(length > 0.0f)) return Aim{};
    const Vector3 n = d * (1.0f / length);
    switch (item) {
    case AimedItem::ProjectorLight:
        return plusZAlong(-n);
    case AimedItem::DirectionalLight: {
        Aim aim;
        // The x component depends on heading alone, so it is solved first. asin keeps cos h from
        // being negative, so atan2 of y and z then gives the pitch with the right sign. Straight
        // down gives heading 0 and pitch -π/2.
        aim.heading = -std::asin(std::clamp(n.x, -1.0f, 1.0f));
        aim.pitch = std::atan2(n.y, n.z);
        return aim;
    }
    default:
        return plusZAlong(n);
    }
}

Vector3 aimedAxis(AimedItem item, float heading, float pitch) {
    if (item == AimedItem::DirectionalLight)
        return Vector3(-std::sin(heading), std::cos(heading) * std::sin(pitch), std::cos(heading) * std::cos(pitch));
    const Vector3 plusZ(std::sin(heading) * std::cos(pitch), -std::sin(pitch), std::cos(heading) * std::cos(pitch));
    return item == AimedItem::ProjectorLight ? -plusZ : plusZ;
}

}  // namespace selvara::bake
