#version 330 core
// Point light: omnidirectional, fading smoothly to nothing at its range
// (lightInvRange2 = 1 / range^2, worked out once per light).
#include <include/light_pass.glsl>

flat in vec3 lightPosition;
flat in float lightInvRange2;
flat in vec3 lightColour;

out vec4 fragColour;

void main()
{
    Surface s;
    vec3 V;
    if (!readSurfaceAndEye(s, V))
        discard;
    vec3 toLight = lightPosition - s.position;
    float d2 = dot(toLight, toLight);
    if (d2 * lightInvRange2 >= 1.0)
        discard;
    vec3 radiance = lightColour * rangeAttenuation2(d2, lightInvRange2);
    vec3 L = toLight * inversesqrt(d2);
    fragColour = vec4(shadeLitSurface(s.albedo, s.specular, s.normal, V, L, radiance), 0.0);
}
