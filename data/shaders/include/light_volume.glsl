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

// NDC rectangle covering the part of the sphere (view-space centre c, radius r) that lies within the
// cone about the unit direction `dir` whose angle has the cosine cosOuter: a spot light's lit sector.
// The sector fits a smaller sphere: for half-angles up to 45 degrees the one through the apex and the
// rim of the cap (radius r / (2 cos)), for wider ones the one around the rim (radius r sin, centred
// r cos along the axis); from 90 degrees on the sector is the whole sphere. The rectangle is that
// sphere's, cut to the whole sphere's, and a thousandth wider so that rounding never trims a lit pixel.
vec4 coneScreenRect(vec3 c, vec3 dir, float cosOuter, float r, float pc[5])
{
    vec4 whole = sphereScreenRect(c, r, pc);
    if (cosOuter <= 0.0)
        return whole;
    float radius;
    float along;
    if (cosOuter >= 0.70710678) {
        radius = r / (2.0 * cosOuter);
        along = radius;
    } else {
        radius = r * sqrt(max(1.0 - cosOuter * cosOuter, 0.0));
        along = r * cosOuter;
    }
    vec4 sector = sphereScreenRect(c + dir * along, radius * 1.001, pc);
    return vec4(max(whole.xy, sector.xy), min(whole.zw, sector.zw));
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
