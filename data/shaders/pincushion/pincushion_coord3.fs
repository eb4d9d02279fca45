#version 330 core
// Writes the captured surface's relief and its normal in the capture camera's view space, in the pin
// screen's encoding. The nearer a surface is to the camera, the further its pins rise: full relief
// at NEAR_DISTANCE, none at FAR_DISTANCE, so an object's own depth shows as relief and its normal
// shades the pins' tops. "extrudeScale" scales the result.
#include <include/pincushion.glsl>

uniform float extrudeScale;

in float distance;
in vec3 viewNormal;

out vec4 fragColour;

const float FULL_RELIEF = 1.0;
const float NEAR_DISTANCE = 4.0;
const float FAR_DISTANCE = 44.0;

void main()
{
    float closeness = clamp((FAR_DISTANCE - distance) / (FAR_DISTANCE - NEAR_DISTANCE), 0.0, 1.0);
    fragColour = pincushionEncode(FULL_RELIEF * closeness * extrudeScale, viewNormal);
}
