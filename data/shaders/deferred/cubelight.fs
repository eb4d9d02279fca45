#version 330 core
// Cube light: a point light whose colour is modulated by a cube map turned with the light.
// TextureMatrix carries view-space positions into the light's local space.
#include <include/light_pass.glsl>

uniform mat4 TextureMatrix;
uniform samplerCube cubemap;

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
    vec3 local = (TextureMatrix * vec4(s.position, 1.0)).xyz;
    vec3 pattern = texture(cubemap, local).rgb;
    vec3 radiance = lightColour * pattern * rangeAttenuation(d, lightRange);
    fragColour = vec4(shadeSurface(s.albedo, s.specular, s.normal, s.position, toLight / d, radiance), 0.0);
}
