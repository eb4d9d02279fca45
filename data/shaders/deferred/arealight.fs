#version 330 core
// Area light: a soft omnidirectional source; light wraps past the terminator the way a large
// emitter's does, and the highlight is broad.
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
    vec3 L = toLight / d;
    float wrap = max((dot(s.normal, L) + 0.5) / 1.5, 0.0);
    vec3 V = normalize(-s.position);
    float highlight = pow(max(dot(s.normal, normalize(L + V)), 0.0), 8.0) * s.specular;
    vec3 radiance = lightColour * rangeAttenuation(d, lightRange);
    fragColour = vec4(radiance * (s.albedo * wrap + vec3(highlight * wrap)), 0.0);
}
