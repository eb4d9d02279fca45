#version 330 core
// Projective light: a spot light that projects an image. TextureMatrix carries view-space
// positions to the projector's texture coordinates (divide by w); lightParams = cosOuter, cosInner,
// range. The projector looks down its local -Z axis, the way its perspective matrix is built, which
// is the opposite of the +Z axis the light record carries; the cone is taken about the projector's
// own direction so that cone and image always coincide.
#include <include/light_pass.glsl>

uniform mat4 TextureMatrix;
uniform sampler2D proj_tex;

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
    vec4 projected = TextureMatrix * vec4(s.position, 1.0);
    if (projected.w <= 0.0)
        discard;
    vec2 uv = projected.xy / projected.w;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        discard;
    vec3 L = toLight / d;
    float cone = coneAttenuation(dot(L, lightAxis), lightParams.x, lightParams.y);
    vec3 image = textureLod(proj_tex, uv, 0.0).rgb;
    vec3 radiance = lightColour * image * cone * rangeAttenuation(d, lightParams.z);
    fragColour = vec4(shadeSurface(s.albedo, s.specular, s.normal, s.position, L, radiance), 0.0);
}
