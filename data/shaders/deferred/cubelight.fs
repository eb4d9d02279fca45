#version 330 core
// Cube light: a point light whose colour is modulated by a cube map turned with the light.
// TextureMatrix carries view-space positions into the light's local space; lightRay is its
// rotation applied to the pixel's view ray (see cubelight.gs), so the surface's local position is
// that ray times the ray's scale to the surface plus the matrix's translation.
// lightInvRange2 = 1 / range^2, worked out once per light.
#include <include/light_pass.glsl>

uniform mat4 TextureMatrix;
uniform samplerCube cubemap;

flat in vec3 lightPosition;
flat in float lightInvRange2;
flat in vec3 lightColour;
noperspective in vec3 lightRay;

out vec4 fragColour;

void main()
{
    Surface s;
    vec3 V;
    float rayScale;
    if (!readSurfaceEyeAndScale(s, V, rayScale))
        discard;
    vec3 toLight = lightPosition - s.position;
    float d2 = dot(toLight, toLight);
    if (d2 * lightInvRange2 >= 1.0)
        discard;
    vec3 local = lightRay * rayScale + TextureMatrix[3].xyz;
    vec3 pattern = texture(cubemap, local).rgb;
    vec3 radiance = lightColour * pattern * rangeAttenuation2(d2, lightInvRange2);
    vec3 L = toLight * inversesqrt(d2);
    fragColour = vec4(shadeLitSurface(s.albedo, s.specular, s.normal, V, L, radiance), 0.0);
}
