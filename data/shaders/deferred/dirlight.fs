#version 330 core
// Directional light: parallel light travelling along the record's view-space direction.
#include <include/light_pass.glsl>

flat in vec3 lightDirection;
flat in vec3 lightColour;

out vec4 fragColour;

void main()
{
    Surface s;
    if (!readSurface(s))
        discard;
    vec3 L = -normalize(lightDirection);
    fragColour = vec4(shadeSurface(s.albedo, s.specular, s.normal, s.position, L, lightColour), 0.0);
}
