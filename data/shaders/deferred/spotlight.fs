#version 330 core
// Spot light: a cone along the light's axis with a soft edge between the outer and inner cosines
// (lightParams = cosOuter, cosInner, range).
#include <include/light_pass.glsl>

flat in vec3 lightPosition;
flat in vec3 lightParams;
flat in vec3 lightColour;
flat in vec3 lightAxis;

out vec4 fragColour;

void main()
{
    Surface s;
    if (!readSurface(s))
        discard;
    vec3 toLight = lightPosition - s.position;
    float d = length(toLight);
    if (d >= lightParams.z)
        discard;
    vec3 L = toLight / d;
    float cone = coneAttenuation(dot(-L, lightAxis), lightParams.x, lightParams.y);
    if (cone <= 0.0)
        discard;
    vec3 radiance = lightColour * cone * rangeAttenuation(d, lightParams.z);
    fragColour = vec4(shadeSurface(s.albedo, s.specular, s.normal, s.position, L, radiance), 0.0);
}
