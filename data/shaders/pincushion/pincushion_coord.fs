#version 330 core
// Relief of the bells: a surface at RELIEF_REST_DISTANCE from the capture camera leaves its pin at
// rest, every world unit nearer raises it RELIEF_GAIN world units. TextureMatrix carries world
// positions into the pin grid's own space; the length of its z column is the number of grid units
// per world unit along the pins, so the relief comes out in grid units whatever the grid's scale.
#include <include/pincushion.glsl>

uniform mat4 TextureMatrix;

in float axisDistance;
in vec3 viewNormal;

out vec4 fragColour;

// The bells hang about 10 units in front of the capture camera, the spheres' bell a little nearer.
const float RELIEF_REST_DISTANCE = 12.0;
const float RELIEF_GAIN = 0.9;

void main()
{
    float gridUnitsPerWorld = length(TextureMatrix[2].xyz);
    float relief = (RELIEF_REST_DISTANCE - axisDistance) * RELIEF_GAIN * gridUnitsPerWorld;
    fragColour = pincushionEncode(relief, viewNormal);
}
