// Camera-facing sprites built from one point: the geometry stage spans a quad on two view-space
// axes around the point, and the fragment stage fades the sprite where it meets the scene so that
// sprites intersecting geometry show no hard cut.
#ifndef SPRITE_GLSL
#define SPRITE_GLSL

#include <include/gbuffer.glsl>

#ifdef SPRITE_GEOMETRY
// Defined by the including stage: writes the per-vertex outputs for the corner (-1..1 each way);
// called before every EmitVertex, after which GLSL leaves outputs undefined.
void setSpriteOutputs(vec2 corner);

// Quad of half size 'halfSize' around the view-space 'centre'; nothing when the centre is not in
// front of the eye.
void emitSprite(vec3 centre, float halfSize, vec3 xAxis, vec3 yAxis, mat4 projection)
{
    if (centre.z >= -1e-3 || halfSize <= 0.0)
        return;
    const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        vec3 p = centre + (xAxis * corners[i].x + yAxis * corners[i].y) * halfSize;
        setSpriteOutputs(corners[i]);
        gl_Position = projection * vec4(p, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
#endif

#ifdef SPRITE_FRAGMENT
uniform sampler2D normal_depth;
uniform float projCoeffs[5];

// 0 where the scene surface lies in front of the sprite, rising to 1 over 'fadeLength' behind it.
float spriteDepthFade(float spriteDistance, float fadeLength)
{
    float sceneDepth = texelFetch(normal_depth, ivec2(gl_FragCoord.xy), 0).w;
    float sceneDistance = gbufferLinearDepth(sceneDepth, projCoeffs);
    return clamp((sceneDistance - spriteDistance) / max(fadeLength, 1e-4), 0.0, 1.0);
}
#endif

#endif
