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

// The G-buffer's two texels under the current fragment into s (all but its position) and its
// stored depth; false for pixels the geometry pass left empty.
bool readSurfaceTexels(out Surface s, out float depth)
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 nd = texelFetch(normal_depth, texel, 0);
    depth = nd.w;
    if (nd.w >= GBUFFER_FAR_DEPTH)
        return false;
    vec4 ds = texelFetch(diffuse_specular, texel, 0);
    s.albedo = ds.rgb;
    s.specular = ds.a;
    s.normal = nd.xyz;
    return true;
}

// Reads the surface under the current fragment; false for pixels the geometry pass left empty.
bool readSurface(out Surface s)
{
    float depth;
    if (!readSurfaceTexels(s, depth))
        return false;
    s.position = gbufferViewPosition(gl_FragCoord.xy * viewport, depth, projCoeffs);
    return true;
}

// readSurface for the lights that shade through shadeLitSurface: one reciprocal rebuilds the
// position, and the unit direction towards the eye comes from the pixel's view ray alone (the
// position is that ray scaled by a positive factor), with no division. rayScale is that factor:
// s.position = ray * rayScale, with ray the pixel's point on the plane at view depth 1.
bool readSurfaceEyeAndScale(out Surface s, out vec3 toEye, out float rayScale)
{
    float depth;
    if (!readSurfaceTexels(s, depth))
        return false;
    vec2 ndc = gl_FragCoord.xy * (2.0 * viewport) - 1.0;
    vec3 ray = vec3(ndc.x * projCoeffs[0], ndc.y * projCoeffs[1], projCoeffs[2]);
    float w = projCoeffs[3] * (depth * 2.0 - 1.0) + projCoeffs[4];
    rayScale = 1.0 / w;
    s.position = ray * rayScale;
    toEye = ray * -inversesqrt(dot(ray, ray));
    return true;
}

// readSurfaceEyeAndScale for the lights that need no ray scale.
bool readSurfaceAndEye(out Surface s, out vec3 toEye)
{
    float rayScale;
    return readSurfaceEyeAndScale(s, toEye, rayScale);
}

#endif
