#version 330 core
// Morphological antialiasing: every run of edges the edge pass marked is followed to its two ends
// (up to MaxSearch pixels each way); the step the run ends in at each end gives the line the stair
// steps stand for (through the middle of each end's step), and each pixel along the run takes its
// neighbour's colour across the run by the share of the pixel that lies beyond that line. Runs
// ending in a step at both ends on the same side are read as two lines meeting in the middle. The
// film grain goes on afterwards, so that it is neither smoothed nor taken for edges.
#include <include/post_film_noise.glsl>
uniform sampler2D color_buffer;
uniform sampler2D edge_buffer;

out vec4 fragColor;

const int MaxSearch = 8;
const float SubpixelShare = 1.0;

float luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}

ivec2 size;

// Bit 1: edge to the left neighbour; bit 0: edge to the neighbour below.
int edgeCode(ivec2 at) {
    if (at.x < 0 || at.y < 0 || at.x >= size.x || at.y >= size.y) return 0;
    return int(texelFetch(edge_buffer, at, 0).r * 3.0 + 0.5);
}
bool leftEdge(ivec2 at) { return (edgeCode(at) & 2) != 0; }
bool belowEdge(ivec2 at) { return (edgeCode(at) & 1) != 0; }

// The part of the unit interval [0, 1] where a line from y0 to y1 is above zero, as an area.
float areaAbove(float y0, float y1) {
    if (y0 <= 0.0 && y1 <= 0.0) return 0.0;
    if (y0 >= 0.0 && y1 >= 0.0) return 0.5 * (y0 + y1);
    float high = max(y0, y1);
    return 0.5 * high * high / (abs(y0) + abs(y1));
}

// Height of the reconstructed line over the pixel [t, t + 1] of a run from a to b whose ends sit at
// heights ha and hb (+0.5, -0.5 or 0); two lines meeting at the middle when both ends step the same way.
vec2 lineOver(float t, float a, float b, float ha, float hb) {
    if (ha * hb > 0.0) {
        float m = 0.5 * (a + b);
        if (t + 0.5 < m) return vec2(ha * (m - t) / (m - a), ha * (m - t - 1.0) / (m - a));
        return vec2(hb * (t - m) / (b - m), hb * (t + 1.0 - m) / (b - m));
    }
    float slope = (hb - ha) / (b - a);
    return vec2(ha + slope * (t - a), ha + slope * (t + 1.0 - a));
}

// Weight of the pixel p's neighbour across a horizontal run on the lower side of row r (r = p.y: the
// run is p's bottom edge and p lies above it; r = p.y + 1: its top edge, p below).
float horizontalWeight(ivec2 p, int r) {
    int dl = 0, dr = 0;
    while (dl < MaxSearch && belowEdge(ivec2(p.x - dl - 1, r))) ++dl;
    while (dr < MaxSearch && belowEdge(ivec2(p.x + dr + 1, r))) ++dr;
    int xl = p.x - dl, xr = p.x + dr + 1;
    // Which row the steps at the ends turn into: the one above the run (+) or below it (-).
    float ha = (leftEdge(ivec2(xl, r)) ? 0.5 : 0.0) - (leftEdge(ivec2(xl, r - 1)) ? 0.5 : 0.0);
    float hb = (leftEdge(ivec2(xr, r)) ? 0.5 : 0.0) - (leftEdge(ivec2(xr, r - 1)) ? 0.5 : 0.0);
    if (dl == MaxSearch) ha = 0.0;
    if (dr == MaxSearch) hb = 0.0;
    if (ha == 0.0 && hb == 0.0) return 0.0;
    vec2 y = lineOver(float(p.x), float(xl), float(xr), ha, hb);
    return r == p.y ? areaAbove(y.x, y.y) : areaAbove(-y.x, -y.y);
}

// The same for a vertical run on the left side of column c (c = p.x: p's left edge, p right of it;
// c = p.x + 1: its right edge).
float verticalWeight(ivec2 p, int c) {
    int dd = 0, du = 0;
    while (dd < MaxSearch && leftEdge(ivec2(c, p.y - dd - 1))) ++dd;
    while (du < MaxSearch && leftEdge(ivec2(c, p.y + du + 1))) ++du;
    int yd = p.y - dd, yu = p.y + du + 1;
    float ha = (belowEdge(ivec2(c, yd)) ? 0.5 : 0.0) - (belowEdge(ivec2(c - 1, yd)) ? 0.5 : 0.0);
    float hb = (belowEdge(ivec2(c, yu)) ? 0.5 : 0.0) - (belowEdge(ivec2(c - 1, yu)) ? 0.5 : 0.0);
    if (dd == MaxSearch) ha = 0.0;
    if (du == MaxSearch) hb = 0.0;
    if (ha == 0.0 && hb == 0.0) return 0.0;
    vec2 x = lineOver(float(p.y), float(yd), float(yu), ha, hb);
    return c == p.x ? areaAbove(x.x, x.y) : areaAbove(-x.x, -x.y);
}

void main() {
    size = textureSize(color_buffer, 0);
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 c = texelFetch(color_buffer, p, 0).rgb;
    int own = edgeCode(p);
    bool right = leftEdge(p + ivec2(1, 0));
    bool above = belowEdge(p + ivec2(0, 1));
    if (own != 0 || right || above) {
        float wBelow = (own & 1) != 0 ? horizontalWeight(p, p.y) : 0.0;
        float wAbove = above ? horizontalWeight(p, p.y + 1) : 0.0;
        float wLeft = (own & 2) != 0 ? verticalWeight(p, p.x) : 0.0;
        float wRight = right ? verticalWeight(p, p.x + 1) : 0.0;
        float total = wBelow + wAbove + wLeft + wRight;
        vec3 below = texelFetch(color_buffer, max(p - ivec2(0, 1), ivec2(0)), 0).rgb;
        vec3 up = texelFetch(color_buffer, min(p + ivec2(0, 1), size - 1), 0).rgb;
        vec3 left = texelFetch(color_buffer, max(p - ivec2(1, 0), ivec2(0)), 0).rgb;
        vec3 rightColour = texelFetch(color_buffer, min(p + ivec2(1, 0), size - 1), 0).rgb;
        vec3 mixed = c;
        if (total > 0.0) {
            float scale = total > 1.0 ? 1.0 / total : 1.0;
            mixed = c * max(1.0 - total, 0.0) +
                    scale * (wBelow * below + wAbove * up + wLeft * left + wRight * rightColour);
        }
        // Detail smaller than a pixel (a spark, a wire, a far pin) stands out of all four
        // neighbours: it is drawn towards their mean as a finer sampling would.
        float lc = luma(c), lb = luma(below), lu = luma(up), ll = luma(left), lr = luma(rightColour);
        float range = max(max(max(lb, lu), max(ll, lr)), lc) - min(min(min(lb, lu), min(ll, lr)), lc);
        float contrast = clamp(abs(0.25 * (lb + lu + ll + lr) - lc) / max(range, 1e-4), 0.0, 1.0);
        float fine = SubpixelShare * contrast * contrast * (3.0 - 2.0 * contrast);
        c = mix(mixed, 0.25 * (below + up + left + rightColour), fine * fine);
    }
    fragColor = vec4(applyFilmNoise(c), 1.0);
}
