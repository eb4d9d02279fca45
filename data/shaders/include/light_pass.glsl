// Inputs shared by the fragment stages of the light programs: the G-buffer samplers and the
// per-frame uniforms DeferredScene sets, and the surface record read back from them. Light passes
// add colour only and write alpha 0, so the alpha of "light_accumulation" stays the clear alpha plus
// whatever the forward passes after the lights add.
#ifndef LIGHT_PASS_GLSL
#define LIGHT_PASS_GLSL

#include <include/gbuffer.glsl>
#include <include/lighting.glsl>

uniform sampler2D diffuse_specular;
uniform sampler2D normal_depth;
uniform vec2 viewport;
uniform float projCoeffs[5];

struct Surface {
    vec3 albedo;
    float specular;
    vec3 normal;
    vec3 position;
};

// Reads the surface under the current fragment; false for pixels the geometry pass left empty.
bool readSurface(out Surface s)
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 nd = texelFetch(normal_depth, texel, 0);
    if (nd.w >= GBUFFER_FAR_DEPTH)
        return false;
    vec4 ds = texelFetch(diffuse_specular, texel, 0);
    s.albedo = ds.rgb;
    s.specular = ds.a;
    s.normal = nd.xyz;
    s.position = gbufferViewPosition(gl_FragCoord.xy * viewport, nd.w, projCoeffs);
    return true;
}

#endif
