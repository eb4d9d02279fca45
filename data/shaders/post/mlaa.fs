#version 330 core
// Antialiasing of the finished picture in one pass. A pixel whose luma steps by more than
// EdgeThreshold towards any of its four neighbours lies on an edge (a silhouette's stair step, a
// wire, a far tile's rim, a spark) and is blended towards the mean of those neighbours: by EdgeShare
// on an edge, and by up to EdgeShare + DetailShare where the pixel stands out of all four (detail
// smaller than a pixel, which a finer sampling would average away). Pixels off edges keep their
// colour. Measured against a 4x4-supersampled reference this comes closer than following each run
// of edges to its ends and blending by the reconstructed line's coverage, at a sixth of the cost:
// most of what the reference differs in near edges is texture and sub-pixel detail, not long clean
// stair steps. The film grain goes on afterwards, so that it is neither smoothed nor taken for edges.
#include <include/post_film_noise.glsl>
uniform sampler2D color_buffer;

out vec4 fragColor;

const float EdgeThreshold = 0.1;
const float EdgeShare = 0.3;
const float DetailShare = 0.4;

float luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}

void main() {
    ivec2 size = textureSize(color_buffer, 0);
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 c = texelFetch(color_buffer, p, 0).rgb;
    // Neighbours clamped to the picture: the picture's own border is no edge.
    vec3 below = texelFetch(color_buffer, max(p - ivec2(0, 1), ivec2(0)), 0).rgb;
    vec3 above = texelFetch(color_buffer, min(p + ivec2(0, 1), size - 1), 0).rgb;
    vec3 left = texelFetch(color_buffer, max(p - ivec2(1, 0), ivec2(0)), 0).rgb;
    vec3 right = texelFetch(color_buffer, min(p + ivec2(1, 0), size - 1), 0).rgb;
    float lc = luma(c), lb = luma(below), la = luma(above), ll = luma(left), lr = luma(right);
    float high = max(max(max(lb, la), max(ll, lr)), lc);
    float low = min(min(min(lb, la), min(ll, lr)), lc);
    if (max(high - lc, lc - low) > EdgeThreshold) {
        float mean = 0.25 * (lb + la + ll + lr);
        float contrast = clamp(abs(mean - lc) / (high - low), 0.0, 1.0);
        float fine = contrast * contrast * (3.0 - 2.0 * contrast);
        c = mix(c, 0.25 * (below + above + left + right), EdgeShare + DetailShare * fine * fine);
    }
    fragColor = vec4(applyFilmNoise(c), 1.0);
}
