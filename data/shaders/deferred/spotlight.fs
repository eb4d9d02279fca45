#version 330 core
// Spot light: a cone along the light's axis with a soft edge between the outer and inner cosines.
// lightCone = cosOuter, 1 / (cosInner - cosOuter), 1 / range^2, worked out once per light.
#include <include/light_pass.glsl>

flat in vec3 lightPosition;
flat in vec3 lightCone;
flat in vec3 lightColour;
flat in vec3 lightAxis;

out vec4 fragColour;

void main()
{
    Surface s;
    vec3 V;
    if (!readSurfaceAndEye(s, V))
        discard;
    vec3 toLight = lightPosition - s.position;
    float d2 = dot(toLight, toLight);
    if (d2 * lightCone.z >= 1.0)
        discard;
    vec3 L = toLight * inversesqrt(d2);
    float cone = coneAttenuationScaled(dot(-L, lightAxis), lightCone.x, lightCone.y);
    if (cone <= 0.0)
        discard;
    vec3 radiance = lightColour * cone * rangeAttenuation2(d2, lightCone.z);
    fragColour = vec4(shadeLitSurface(s.albedo, s.specular, s.normal, V, L, radiance), 0.0);
}
