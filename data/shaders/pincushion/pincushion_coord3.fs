#version 330 core
// Writes the captured surface's relief and its normal in the capture camera's view space, in the pin
// screen's encoding. The nearer a surface is to the camera, the further its pins rise: full relief
// at NEAR_DISTANCE, none at FAR_DISTANCE, so an object's own depth shows as relief and its normal
// shades the pins' tops. "extrudeScale" scales the result.
//
// The coverage channel holds the surface's distance along the camera's axis over DISTANCE_RANGE
// (the capture's far plane) instead of 1; it is above 0 wherever a surface was drawn, so it still
// reads as coverage. The spike room's press pass compares it with the distance of each pin's line.
#include <include/pincushion.glsl>

uniform float extrudeScale;

in float distance;
in vec3 viewNormal;

out vec4 fragColour;

const float FULL_RELIEF = 1.0;
const float NEAR_DISTANCE = 4.0;
const float FAR_DISTANCE = 44.0;
const float DISTANCE_RANGE = 64.0;

void main()
{
    float closeness = clamp((FAR_DISTANCE - distance) / (FAR_DISTANCE - NEAR_DISTANCE), 0.0, 1.0);
    fragColour = pincushionEncode(FULL_RELIEF * closeness * extrudeScale, viewNormal);
    fragColour.a = clamp(distance / DISTANCE_RANGE, 1e-3, 1.0);
}
