#version 330 core
// The cores of the intro's particle cloud, each with its particle's light where the core lies.
// Record: POSITION = world position, TANGENT = (size, 1, index / 2048). Reach and colour as in
// include/cloud_light.glsl.
#include <include/cloud_light.glsl>

uniform mat4 ModelViewMatrix;
uniform float intensity;

in vec3 POSITION;
in vec3 TANGENT;

out vec3 vCentre;
out float vReach;
out float vSize;
out vec4 vColour;

void main()
{
    vCentre = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
    vSize = TANGENT.x;
    vReach = TANGENT.x * LIGHT_REACH;
    vColour = vec4(cloudLightColour(TANGENT.z), max(intensity, 0.0));
    gl_Position = vec4(vCentre, 1.0);
}
