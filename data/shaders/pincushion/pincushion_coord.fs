#version 330 core
// Relief of the bells: a surface at RELIEF_REST_DISTANCE from the capture camera leaves its pin at
// rest, every world unit nearer raises it RELIEF_GAIN world units. TextureMatrix carries world
// positions into the pin grid's own space; the length of its z column is the number of grid units
// per world unit along the pins, so the relief comes out in grid units whatever the grid's scale.
#include <include/pincushion.glsl>

uniform mat4 TextureMatrix;

in float axisDistance;
in vec3 viewNormal;
// Where the fragment lies in the capture's frame, -1..1 each way.
in vec2 frameCoord;

out vec4 fragColour;

// The bells hang about 10 units in front of the capture camera, the spheres' bell a little nearer.
const float RELIEF_REST_DISTANCE = 12.0;
const float RELIEF_GAIN = 0.9;
// The relief settles to rest over the frame's outer band, so what runs past the frame (the halos'
// spikes) leaves the pins at the board's edges at rest instead of raising rows of them there.
const float EDGE_BAND_START = 0.8;
const float EDGE_BAND_END = 0.97;

void main()
{
    float gridUnitsPerWorld = length(TextureMatrix[2].xyz);
    float relief = (RELIEF_REST_DISTANCE - axisDistance) * RELIEF_GAIN * gridUnitsPerWorld;
    vec2 edge = smoothstep(vec2(EDGE_BAND_START), vec2(EDGE_BAND_END), abs(frameCoord));
    relief *= (1.0 - edge.x) * (1.0 - edge.y);
    fragColour = pincushionEncode(relief, viewNormal);
}
