#version 330 core
// The spike room's press pass: from the capture seen by the camera ("pincushion_coord", see
// pincushion_coord3) it works out, once per pin, how high the pin rises, so that from that camera
// the raised pins fill the outline of what was captured, as on a pin-art board. Fragment (i, j) of
// the target is pin (i, j) of the grid ("pincushion_texel_size"); fragments past the grid write 0.
//
// The pin's vertical line is walked up in MARCH_STEPS steps through the capture camera
// ("captureViewProjection", the capture's own projection), and the pin reaches the top of the first
// run of steps (gaps of RUN_GAP steps bridged) that the camera sees covered by a captured surface
// no more than FRONT_REACH behind the step and no more than BACK_REACH in front of it. So the pins
// under and just behind an object rise into its silhouette, like a pin-art board pressed from the
// front, and a standing figure or the robot reads as its outline in pins; the pins between it and
// the camera stay down (a lit object stands before its pin double instead of in a cage of it), and
// so do pins far behind it. Stopping at the first run's top keeps the space above it open: the
// sculpture's loops, the gap above an arm. The capture's own relief at the pin's foot (its
// closeness to the camera) still raises the pins under whatever lies on the floor, so the worms
// keep their ridges.
//
// Output (RGBA8, read by "pincushion/spikeroom" with "projectedCapture" 2):
//   r     the pin's relief over HEIGHT_RANGE
//   g, b  x and y of the captured normal at the pin's top in the field frame, as 0.5 + 0.5 v
//   a     1 where the pin met a captured surface, 0 elsewhere
#include <include/pincushion.glsl>
#include <include/spike_field.glsl>

uniform sampler2D pincushion_coord;
uniform vec4 pincushion_texel_size;
uniform mat4 captureViewProjection;
// The rotation from the capture camera's view space back to the world.
uniform mat4 captureViewInverse;

in vec2 uv;
out vec4 fragColour;

const int MARCH_STEPS = 32;
const float MARCH_HEIGHT = 8.0;
const float FRONT_REACH = 0.0;
const float BACK_REACH = 1.0;
const float HEIGHT_RANGE = 10.0;
// Steps of open space that end the run of covered steps the pin rises through.
const int RUN_GAP = 1;
// The capture stores a surface's distance over this in its coverage channel.
const float DISTANCE_RANGE = 64.0;

vec4 seenAt(vec3 field, out float distance)
{
    vec4 clip = captureViewProjection * vec4(spikeFieldToWorld(field), 1.0);
    distance = clip.w;
    if (clip.w <= 1e-3)
        return vec4(0.0);
    vec2 at = clip.xy / clip.w * 0.5 + 0.5;
    if (any(lessThan(at, vec2(0.0))) || any(greaterThanEqual(at, vec2(1.0))))
        return vec4(0.0);
    return texelFetch(pincushion_coord, ivec2(at * pincushion_texel_size.xy), 0);
}

void main()
{
    ivec2 cell = ivec2(gl_FragCoord.xy);
    ivec2 size = ivec2(pincushion_texel_size.xy + 0.5);
    if (cell.x >= size.x || cell.y >= size.y) {
        fragColour = vec4(0.0);
        return;
    }
    vec2 centre = pincushionGridPosition(cell, pincushion_texel_size, 1.0) * spikeFieldSpacing(pincushion_texel_size);

    float distance;
    vec4 top = seenAt(vec3(centre, 0.0), distance);
    float height = pincushionCoverage(top) > 0.0 ? pincushionRelief(top) : 0.0;
    const float stepHeight = MARCH_HEIGHT / float(MARCH_STEPS);
    int missed = 0;
    bool inRun = false;
    for (int k = 0; k < MARCH_STEPS; ++k) {
        float t = (float(k) + 0.5) * stepHeight;
        vec4 seen = seenAt(vec3(centre, t), distance);
        float surface = seen.a * DISTANCE_RANGE;
        bool hit = seen.a > 0.0 && surface <= distance + FRONT_REACH && surface >= distance - BACK_REACH;
        if (hit) {
            inRun = true;
            missed = 0;
            if (t + 0.5 * stepHeight > height) {
                height = t + 0.5 * stepHeight;
                top = seen;
            }
        } else if (inRun && ++missed > RUN_GAP) {
            break;
        }
    }
    if (pincushionCoverage(top) <= 0.0) {
        fragColour = vec4(0.0);
        return;
    }
    vec3 normal = spikeFieldFromWorld(mat3(captureViewInverse) * pincushionNormal(top));
    fragColour = vec4(clamp(height / HEIGHT_RANGE, 0.0, 1.0), normal.xy * 0.5 + 0.5, 1.0);
}
