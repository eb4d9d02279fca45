// Geometry-stage helpers that turn one light point into the screen rectangle its light reaches.
// The rectangle is emitted directly in clip space at depth 0: the light passes neither test nor
// write depth, they only need to cover the right pixels.
#ifndef LIGHT_VOLUME_GLSL
#define LIGHT_VOLUME_GLSL

#include <include/gbuffer.glsl>

// Defined by the including geometry stage: writes the per-light outputs, which GLSL leaves
// undefined after every EmitVertex and which must therefore be written before each one.
void setLightOutputs();

// Tangent slopes (x / depth) of the two lines from the eye that touch a circle of radius r
// centred at (x, depth); the circle lies entirely in front of the eye (depth > r).
vec2 tangentSlopes(float x, float depth, float r)
{
    float theta = atan(x, depth);
    float alpha = asin(clamp(r / length(vec2(x, depth)), 0.0, 1.0));
    return vec2(tan(theta - alpha), tan(theta + alpha));
}

// NDC rectangle (xmin, ymin, xmax, ymax) covering the sphere (view-space centre c, radius r).
// A sphere that reaches the near plane covers the whole screen; one entirely behind it nothing
// (an empty rectangle, xmin > xmax).
vec4 sphereScreenRect(vec3 c, float r, float pc[5])
{
    float depth = -c.z;
    float nearPlane = gbufferNearPlane(pc);
    if (depth + r < nearPlane)
        return vec4(1.0, 1.0, -1.0, -1.0);
    if (depth - r <= nearPlane)
        return vec4(-1.0, -1.0, 1.0, 1.0);
    vec2 sx = tangentSlopes(c.x, depth, r) / pc[0];
    vec2 sy = tangentSlopes(c.y, depth, r) / pc[1];
    return clamp(vec4(sx.x, sy.x, sx.y, sy.y), -1.0, 1.0);
}

const vec4 FULL_SCREEN = vec4(-1.0, -1.0, 1.0, 1.0);

// Emits the rectangle as a two-triangle strip; nothing when it is empty or off screen.
void emitRect(vec4 rect)
{
    if (rect.x >= rect.z || rect.y >= rect.w)
        return;
    setLightOutputs();
    gl_Position = vec4(rect.x, rect.y, 0.0, 1.0);
    EmitVertex();
    setLightOutputs();
    gl_Position = vec4(rect.z, rect.y, 0.0, 1.0);
    EmitVertex();
    setLightOutputs();
    gl_Position = vec4(rect.x, rect.w, 0.0, 1.0);
    EmitVertex();
    setLightOutputs();
    gl_Position = vec4(rect.z, rect.w, 0.0, 1.0);
    EmitVertex();
    EndPrimitive();
}

#endif
