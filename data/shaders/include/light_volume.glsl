// Geometry-stage helpers that turn one light point into the screen rectangle its light reaches.
// The rectangle is emitted directly in clip space at depth 0: the light passes neither test nor
// write depth, they only need to cover the right pixels.
#ifndef LIGHT_VOLUME_GLSL
#define LIGHT_VOLUME_GLSL

#include <include/gbuffer.glsl>
#include <include/lighting.glsl>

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

// True when nothing the light adds can change an 8-bit pixel: it adds at most its colour times
// the albedo plus the largest highlight (each term at most 1), and a contribution under half a
// level rounds away in the additive blend.
bool lightAddsNothing(vec3 colour)
{
    float most = max(max(colour.r, colour.g), colour.b) * (1.0 + (SPECULAR_POWER + 8.0) / 25.0);
    return !(most >= 0.5 / 255.0);
}

// The screen outline of a spot light's lit sector, built in NDC by the geometry stage: a convex
// polygon of at most OUTLINE_MAX corners in counter-clockwise order.
const int OUTLINE_MAX = 32;
vec2 outline[OUTLINE_MAX];
int outlineCount;

void outlineAdd(vec2 p)
{
    if (outlineCount < OUTLINE_MAX)
        outline[outlineCount++] = p;
}

// Makes the outline the rectangle (xmin, ymin, xmax, ymax).
void outlineSetRect(vec4 rect)
{
    outlineCount = 0;
    outlineAdd(rect.xy);
    outlineAdd(rect.zy);
    outlineAdd(rect.zw);
    outlineAdd(rect.xw);
}

// Adds the projection of the view-space point p, which lies in front of the near plane.
void outlineAddPoint(vec3 p, float pc[5])
{
    outlineAdd(p.xy / (-p.z * vec2(pc[0], pc[1])));
}

// Adds the point where the segment p-q crosses the near plane, if it does.
void outlineAddCrossing(vec3 p, vec3 q, float nearPlane, float pc[5])
{
    float dp = -p.z - nearPlane;
    float dq = -q.z - nearPlane;
    if ((dp < 0.0) != (dq < 0.0)) {
        vec3 x = mix(p, q, dp / (dp - dq));
        x.z = -nearPlane;
        outlineAddPoint(x, pc);
    }
}

float turn(vec2 o, vec2 a, vec2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Replaces the outline's points by their convex hull, counter-clockwise, without collinear or
// repeated corners (the points sorted by x then y, then the lower and the upper chain).
void outlineHull()
{
    for (int i = 1; i < outlineCount; ++i) {
        vec2 p = outline[i];
        int j = i - 1;
        while (j >= 0 && (outline[j].x > p.x || (outline[j].x == p.x && outline[j].y > p.y))) {
            outline[j + 1] = outline[j];
            --j;
        }
        outline[j + 1] = p;
    }
    vec2 hull[2 * OUTLINE_MAX];
    int k = 0;
    for (int i = 0; i < outlineCount; ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], outline[i]) <= 0.0)
            --k;
        hull[k++] = outline[i];
    }
    int lower = k + 1;
    for (int i = outlineCount - 2; i >= 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], outline[i]) <= 0.0)
            --k;
        hull[k++] = outline[i];
    }
    // The last corner repeats the first.
    outlineCount = max(k - 1, 0);
    for (int i = 0; i < outlineCount; ++i)
        outline[i] = hull[i];
}

// Keeps the part of the convex outline where dot(plane, (x, y, 1)) >= 0.
void outlineClip(vec3 plane)
{
    vec2 source[OUTLINE_MAX] = outline;
    int n = outlineCount;
    outlineCount = 0;
    for (int i = 0; i < n; ++i) {
        vec2 a = source[i];
        vec2 b = source[i + 1 < n ? i + 1 : 0];
        float fa = dot(plane, vec3(a, 1.0));
        float fb = dot(plane, vec3(b, 1.0));
        if (fa >= 0.0)
            outlineAdd(a);
        if ((fa >= 0.0) != (fb >= 0.0))
            outlineAdd(mix(a, b, fa / (fa - fb)));
    }
}

// Emits the convex outline as one strip that zigzags between its two ends (corners 0, 1, n-1, 2,
// n-2, ...): triangles that tile the polygon without overlapping, which an additive pass needs.
void emitOutline()
{
    if (outlineCount < 3)
        return;
    int a = 1;
    int b = outlineCount - 1;
    setLightOutputs();
    gl_Position = vec4(outline[0], 0.0, 1.0);
    EmitVertex();
    for (int i = 1; i < outlineCount; ++i) {
        setLightOutputs();
        gl_Position = vec4(outline[(i & 1) == 1 ? a++ : b--], 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}

// Fills the outline with the screen outline of the sphere (view-space centre c, radius r) cut to
// rect, its sphereScreenRect. Every point of the sphere lies in the cone from the eye that touches
// it; around that cone stands a pyramid of SPHERE_SIDES faces (its edges at the cone's half-angle
// widened by 1 / cos(pi / SPHERE_SIDES), and a thousandth more so that rounding never trims a lit
// pixel), whose section by the screen is a polygon around the sphere's ellipse. When the eye is in
// the sphere or an edge of the pyramid does not point ahead of the eye, the outline is rect.
const int SPHERE_SIDES = 8;
const float SPHERE_OUTLINE_KEEP = 0.95;

void sphereOutline(vec3 c, float r, vec4 rect, float pc[5])
{
    outlineCount = 0;
    float dist2 = dot(c, c);
    float tangent2 = dist2 - r * r;
    bool ahead = tangent2 > 0.0;
    if (ahead) {
        float dist = sqrt(dist2);
        vec3 axis = c / dist;
        float spread = r / sqrt(tangent2) * (1.0 / cos(3.14159265 / float(SPHERE_SIDES))) * 1.001;
        vec3 u = normalize(cross(axis, abs(axis.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0)));
        vec3 v = cross(axis, u);
        for (int i = 0; i < SPHERE_SIDES; ++i) {
            float a = float(i) * (6.28318531 / float(SPHERE_SIDES));
            vec3 edge = axis + (u * cos(a) + v * sin(a)) * spread;
            ahead = ahead && -edge.z > 1e-3 * length(edge);
            outlineAddPoint(edge, pc);
        }
    }
    if (!ahead) {
        outlineSetRect(rect);
        return;
    }
    outlineClip(vec3(1.0, 0.0, -rect.x));
    outlineClip(vec3(-1.0, 0.0, rect.z));
    outlineClip(vec3(0.0, 1.0, -rect.y));
    outlineClip(vec3(0.0, -1.0, rect.w));
    // A polygon that leaves little of the rectangle out (a sphere that fills the screen) saves
    // next to nothing and only adds triangles, whose seams llvmpipe shades twice: the rectangle.
    float area = 0.0;
    for (int i = 0; i < outlineCount; ++i)
        area += turn(vec2(0.0), outline[i], outline[i + 1 < outlineCount ? i + 1 : 0]);
    if (abs(area) * 0.5 > SPHERE_OUTLINE_KEEP * (rect.z - rect.x) * (rect.w - rect.y))
        outlineSetRect(rect);
}

// Emits the screen outline of the sphere (view-space centre c, radius r), sphereOutline; nothing
// when the sphere is off screen or behind the eye.
void emitSphereOutline(vec3 c, float r, float pc[5])
{
    vec4 rect = sphereScreenRect(c, r, pc);
    if (rect.x >= rect.z || rect.y >= rect.w)
        return;
    sphereOutline(c, r, rect, pc);
    emitOutline();
}

// Light outlines: each fills the outline (outlineCount = 0 when the light covers nothing), which a
// stage emits with emitOutline or, when its outputs vary over the outline, emitOutlineCorners.

// The outline of the pyramid with apex c and the base corners base[0..count-1] (in order
// around the base), as far as it lies in front of the near plane, cut to the NDC rectangle rect.
void pyramidOutline(vec3 c, vec3 base[8], int count, vec4 rect, float pc[5])
{
    outlineCount = 0;
    float nearPlane = gbufferNearPlane(pc);
    if (-c.z >= nearPlane)
        outlineAddPoint(c, pc);
    for (int i = 0; i < count; ++i) {
        vec3 corner = base[i];
        if (-corner.z >= nearPlane)
            outlineAddPoint(corner, pc);
        outlineAddCrossing(c, corner, nearPlane, pc);
        outlineAddCrossing(corner, base[i + 1 < count ? i + 1 : 0], nearPlane, pc);
    }
    outlineHull();
    outlineClip(vec3(1.0, 0.0, -rect.x));
    outlineClip(vec3(-1.0, 0.0, rect.z));
    outlineClip(vec3(0.0, 1.0, -rect.y));
    outlineClip(vec3(0.0, -1.0, rect.w));
}

// A spot light's lit sector (apex c, unit axis dir, cone cosine cosOuter, range r): the
// rectangle of coneScreenRect cut to the outline of a pyramid around the sector. The pyramid has its
// apex at the light and a regular octagon for base, drawn about the cone's circle where the axis has
// gone the range (every point of the sector lies in the cone and no farther along the axis than
// that). Only its part in front of the near plane counts, so a cone that passes by the eye still
// covers just the screen area it reaches. A thousandth larger, as in coneScreenRect. Cones wider
// than some 84 degrees, whose pyramid would be far larger than their sphere, keep the rectangle.
void coneSectorOutline(vec3 c, vec3 dir, float cosOuter, float r, float pc[5])
{
    outlineCount = 0;
    vec4 rect = coneScreenRect(c, dir, cosOuter, r, pc);
    if (rect.x >= rect.z || rect.y >= rect.w)
        return;
    if (cosOuter < 0.1) {
        outlineSetRect(rect);
        return;
    }
    float reach = r * 1.001;
    // Circumradius of the octagon around the circle of radius reach * tan(angle).
    float spread = reach * sqrt(max(1.0 - cosOuter * cosOuter, 0.0)) / cosOuter * 1.0823922 * 1.001;
    vec3 u = normalize(cross(dir, abs(dir.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0)));
    vec3 v = cross(dir, u);
    vec3 centre = c + dir * reach;
    vec3 base[8];
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.78539816;
        base[i] = centre + (u * cos(a) + v * sin(a)) * spread;
    }
    pyramidOutline(c, base, 8, rect, pc);
}

// A projector's lit area: where its image falls (texture coordinates 0..1 in front of it,
// through textureMatrix from view space), within its range r of the apex c, and inside its cone
// (apex c, unit axis dir, cone cosine cosOuter). The image's frustum, cut where its axis has gone the
// range, is a square pyramid around that area (every point within the range lies no farther along
// the axis); its outline is cut to the cone's rectangle. A frustum that does not come out in front
// of the projector (a matrix that cannot be inverted) leaves the cone's own outline.
void projectorSectorOutline(vec3 c, mat4 textureMatrix, vec3 dir, float cosOuter, float r, float pc[5])
{
    outlineCount = 0;
    vec4 rect = coneScreenRect(c, dir, cosOuter, r, pc);
    if (rect.x >= rect.z || rect.y >= rect.w)
        return;
    mat4 toView = inverse(textureMatrix);
    vec4 middle = toView * vec4(0.5, 0.5, 0.5, 1.0);
    vec3 axis = normalize(middle.xyz / middle.w - c);
    float reach = r * 1.001;
    vec3 centre = c + axis * reach;
    vec3 base[8];
    bool ahead = true;
    for (int i = 0; i < 4; ++i) {
        vec2 uv = vec2(i == 1 || i == 2 ? 1.0 : 0.0, i >= 2 ? 1.0 : 0.0);
        vec4 q = toView * vec4(uv, 0.5, 1.0);
        vec3 ray = q.xyz / q.w - c;
        float along = dot(ray, axis);
        ahead = ahead && along > 0.0;
        base[i] = centre + (c + ray * (reach / along) - centre) * 1.001;
    }
    if (!ahead) {
        coneSectorOutline(c, dir, cosOuter, r, pc);
        return;
    }
    pyramidOutline(c, base, 4, rect, pc);
}

// The emitted forms of the outlines above. The including stage declares max_vertices = OUTLINE_MAX.
void emitConeSector(vec3 c, vec3 dir, float cosOuter, float r, float pc[5])
{
    coneSectorOutline(c, dir, cosOuter, r, pc);
    emitOutline();
}

#ifdef LIGHT_CORNER_OUTPUTS
// Defined by a geometry stage that defines LIGHT_CORNER_OUTPUTS: writes the outputs that vary over
// the outline, for its corner at ndc, after setLightOutputs. The corners sit at w = 1, so an output
// that is a linear function of the corner's NDC position (the view ray through it, say) reaches every
// pixel exactly that function of the pixel's own position, interpolated with or without perspective.
void setCornerOutputs(vec2 ndc);

// emitOutline with setCornerOutputs at every corner.
void emitOutlineCorners()
{
    if (outlineCount < 3)
        return;
    int a = 1;
    int b = outlineCount - 1;
    setLightOutputs();
    setCornerOutputs(outline[0]);
    gl_Position = vec4(outline[0], 0.0, 1.0);
    EmitVertex();
    for (int i = 1; i < outlineCount; ++i) {
        vec2 corner = outline[(i & 1) == 1 ? a++ : b--];
        setLightOutputs();
        setCornerOutputs(corner);
        gl_Position = vec4(corner, 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
#endif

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
