#version 330 core
// Linear light: a glowing segment, lighting each surface from the nearest point of the segment and
// fading to nothing at its radius.
#include <include/light_pass.glsl>

flat in vec3 segmentStart;
flat in vec3 segmentEnd;
flat in float lightRadius;
flat in vec3 lightColour;

out vec4 fragColour;

void main()
{
    Surface s;
    if (!readSurface(s))
        discard;
    vec3 segment = segmentEnd - segmentStart;
    float t = clamp(dot(s.position - segmentStart, segment) / max(dot(segment, segment), 1e-8), 0.0, 1.0);
    vec3 toLight = segmentStart + segment * t - s.position;
    float d = length(toLight);
    if (d >= lightRadius || d <= 0.0)
        discard;
    vec3 radiance = lightColour * rangeAttenuation(d, lightRadius);
    fragColour = vec4(shadeSurface(s.albedo, s.specular, s.normal, s.position, toLight / d, radiance), 0.0);
}
