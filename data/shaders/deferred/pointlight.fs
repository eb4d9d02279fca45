#version 330 core
// Point light: omnidirectional, fading smoothly to nothing at its range.
#include <include/light_pass.glsl>

flat in vec3 lightPosition;
flat in float lightRange;
flat in vec3 lightColour;

out vec4 fragColour;

void main()
{
    Surface s;
    if (!readSurface(s))
        discard;
    vec3 toLight = lightPosition - s.position;
    float d = length(toLight);
    if (d >= lightRange)
        discard;
    vec3 radiance = lightColour * rangeAttenuation(d, lightRange);
    fragColour = vec4(shadeSurface(s.albedo, s.specular, s.normal, s.position, toLight / d, radiance), 0.0);
}
