#version 330 core
// Writes the surface's height above the floor as the pin's relief, and its normal in the field
// frame, in the pin screen's encoding. Low surfaces rise by their height; higher ones are
// compressed towards RELIEF_CEILING, so that a tall object reads as a mound of its shape instead of
// a wall of pins that would bury its lit twin. "extrudeScale" scales the result.
#include <include/pincushion.glsl>

uniform float extrudeScale;

in float height;
in vec3 fieldNormal;

out vec4 fragColour;

const float RELIEF_CEILING = 4.5;

void main()
{
    float relief = RELIEF_CEILING * (1.0 - exp(-max(height, 0.0) / RELIEF_CEILING));
    fragColour = pincushionEncode(relief * extrudeScale, fieldNormal);
}
