#pragma once
// Heading and pitch that make a scene item look or shine from one point at another, in the angles the
// scene file stores. Every scene writer aims its cameras and lights through this one function, which
// knows how the show turns the file's angles into a node's rotation and which local axis each kind of
// item uses: the reader negates heading and pitch, so a node's +z axis ends up along
// (sin h cos p, -sin p, cos h cos p); cameras (which the reader turns by pi) look along that same
// direction; spot lights shine along their +z; projector lights shine along their -z; directional
// light travels along the third row of the node's rotation, (-sin h, cos h sin p, cos h cos p).
#include <cstdint>

#include "engine/core/Vector3.h"

namespace selvara::bake {

enum class AimedItem : int32_t { Camera, SpotLight, ProjectorLight, DirectionalLight };

struct Aim {
    float heading = 0.0f;  // radians
    float pitch = 0.0f;    // radians
};

// The angles that point the item's viewing or shining axis from `from` towards `to`. Points that
// coincide give (0, 0).
Aim aimAt(AimedItem item, const greyfern::Vector3& from, const greyfern::Vector3& to);

// The unit direction the item looks or shines along for the given file angles: the inverse of aimAt.
greyfern::Vector3 aimedAxis(AimedItem item, float heading, float pitch);

}  // namespace selvara::bake
