#version 330 core
// Projective light: a spot light that projects an image. TextureMatrix carries view-space
// positions to the projector's texture coordinates (divide by w); projectorRay is the pixel's view
// ray carried by it (see projectivelight.gs), so the surface's projected x, y and w are that times
// the ray's scale to the surface plus the matrix's translation. lightCone = cosOuter,
// 1 / (cosInner - cosOuter), 1 / range^2, worked out once per light. The projector looks down its
// local -Z axis, the way its perspective matrix is built, which is the opposite of the +Z axis the
// light record carries; the cone is taken about the projector's own direction so that cone and
// image always coincide.
#include <include/light_pass.glsl>

uniform mat4 TextureMatrix;
uniform sampler2D proj_tex;

flat in vec3 lightPosition;
flat in vec3 lightCone;
flat in vec3 lightColour;
flat in vec3 lightAxis;
noperspective in vec3 projectorRay;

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
    if (d2 * lightCone.z >= 1.0)
        discard;
    vec3 projected = projectorRay * rayScale + TextureMatrix[3].xyw;
    if (projected.z <= 0.0)
        discard;
    vec2 uv = projected.xy * (1.0 / projected.z);
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        discard;
    vec3 L = toLight * inversesqrt(d2);
    float cone = coneAttenuationScaled(dot(L, lightAxis), lightCone.x, lightCone.y);
    vec3 image = textureLod(proj_tex, uv, 0.0).rgb;
    vec3 radiance = lightColour * image * cone * rangeAttenuation2(d2, lightCone.z);
    fragColour = vec4(shadeLitSurface(s.albedo, s.specular, s.normal, V, L, radiance), 0.0);
}
