#version 330 core
// Directional light: parallel light travelling along the record's view-space direction
// (lightDirection: the unit direction towards the light, worked out once per light).
#include <include/light_pass.glsl>

flat in vec3 lightDirection;
flat in vec3 lightColour;

out vec4 fragColour;

void main()
{
    Surface s;
    vec3 V;
    if (!readSurfaceAndEye(s, V))
        discard;
    fragColour = vec4(shadeLitSurface(s.albedo, s.specular, s.normal, V, lightDirection, lightColour), 0.0);
}
