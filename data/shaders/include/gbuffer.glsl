// G-buffer layout, shared by the programs that write it (the geometry pass) and every program that
// reads it (light passes, forward passes after the lights, post effects).
//
//   "diffuse_specular" (RGBA8):   rgb = diffuse albedo, a = specular intensity (0..1)
//   "normal_depth"     (RGBA32F): xyz = unit view-space normal, w = window depth (gl_FragCoord.z),
//                                 the same value the depth buffer "backbuffer_depth" holds
//
// The geometry pass clears the two to (0, 0, 0, 0) and (0, 0, -1, 1): an empty pixel has no albedo
// and no specular (no light adds anything to it), a normal facing away from the viewer, and the
// depth of the far plane, so depth comparisons against it treat it as infinitely far.
//
// View-space positions are rebuilt from the window depth with "projCoeffs": the elements [0][0],
// [1][1], [2][3], [3][2] and [3][3] of the inverse projection, in that order.
#ifndef GBUFFER_GLSL
#define GBUFFER_GLSL

// Depth written for pixels without geometry; anything at or beyond it is sky.
const float GBUFFER_FAR_DEPTH = 1.0;

#ifdef GBUFFER_WRITER
layout(location = 0) out vec4 gbufferDiffuseSpecular;
layout(location = 1) out vec4 gbufferNormalDepth;

// The one place a geometry program stores its surface. The normal may have any length but zero (a
// zero one is stored as the normal facing the viewer); it is made unit here, so callers need not.
void gbufferStore(vec3 albedo, float specular, vec3 viewNormal)
{
    gbufferDiffuseSpecular = vec4(clamp(albedo, 0.0, 1.0), clamp(specular, 0.0, 1.0));
    float lengthSquared = dot(viewNormal, viewNormal);
    vec3 n = lengthSquared > 0.0 ? viewNormal * inversesqrt(lengthSquared) : vec3(0.0, 0.0, 1.0);
    gbufferNormalDepth = vec4(n, gl_FragCoord.z);
}
#endif

// The two halves of a "normal_depth" texel.
vec3 gbufferNormal(vec4 normalDepth) { return normalDepth.xyz; }
float gbufferDepth(vec4 normalDepth) { return normalDepth.w; }

// View-space position of a pixel at screen coordinate uv (0..1) with window depth 'depth'.
vec3 gbufferViewPosition(vec2 uv, float depth, float pc[5])
{
    vec2 ndc = uv * 2.0 - 1.0;
    float w = pc[3] * (depth * 2.0 - 1.0) + pc[4];
    return vec3(ndc.x * pc[0], ndc.y * pc[1], pc[2]) / w;
}

// Distance along the view axis (positive in front of the camera) for a window depth.
float gbufferLinearDepth(float depth, float pc[5])
{
    return 1.0 / (pc[3] * (depth * 2.0 - 1.0) + pc[4]);
}

// Window depth (0..1) of a view-space point, the inverse of gbufferLinearDepth.
float gbufferWindowDepth(float viewDistance, float pc[5])
{
    return ((1.0 / viewDistance - pc[4]) / pc[3] + 1.0) * 0.5;
}

// Near and far plane distances recovered from the coefficients.
float gbufferNearPlane(float pc[5]) { return 1.0 / (pc[4] - pc[3]); }
float gbufferFarPlane(float pc[5]) { return 1.0 / (pc[4] + pc[3]); }

#endif
