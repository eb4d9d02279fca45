#version 330 core
// Ambient light: the albedo lit evenly from every side.
#include <include/light_pass.glsl>

flat in vec3 lightDirection;
flat in vec3 lightColour;

out vec4 fragColour;

void main()
{
    Surface s;
    if (!readSurface(s))
        discard;
    fragColour = vec4(s.albedo * lightColour, 0.0);
}
