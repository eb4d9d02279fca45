#version 330 core
// Cube light: a point light whose colour is modulated by a cube map turned with the light.
// TextureMatrix carries view-space positions into the light's local space.
//
// A pixel the light cannot reach (no geometry, or beyond the range) adds an exact zero, which the
// additive blend leaves unchanged.
#include <include/light_pass.glsl>

uniform mat4 TextureMatrix;
uniform samplerCube cubemap;

flat in vec3 lightPosition;
flat in float lightRange;
flat in vec3 lightColour;

out vec4 fragColour;

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 nd = texelFetch(normal_depth, texel, 0);
    vec4 ds = texelFetch(diffuse_specular, texel, 0);
    vec3 position = gbufferViewPosition(gl_FragCoord.xy * viewport, nd.w, projCoeffs);
    vec3 toLight = lightPosition - position;
    float d = length(toLight);
    vec3 local = (TextureMatrix * vec4(position, 1.0)).xyz;
    vec3 pattern = texture(cubemap, local).rgb;
    vec3 radiance = lightColour * pattern * rangeAttenuation(d, lightRange);
    vec3 lit = shadeSurface(ds.rgb, ds.a, nd.xyz, position, toLight / d, radiance);
    bool reached = nd.w < GBUFFER_FAR_DEPTH && d < lightRange;
    fragColour = vec4(reached ? lit : vec3(0.0), 0.0);
}
