#version 330 core
// Antialiasing of the finished picture in one pass. A pixel whose neighbourhood (itself and its four
// neighbours) spans more than EdgeRange in luma lies on an edge: a silhouette's stair step, a wire, a
// far tile's rim, a pin, a spark. It is blended towards the mean of its four neighbours by
// EdgeShare x how far it stands out of them (|mean - own| over the neighbourhood's span, 0..1), plus
// a little more on hard steps: a pixel on a straight step is moved little (most of its neighbours
// are on its own side), one at a stair step's corner more, one that stands out of all four (detail
// smaller than a pixel, which a finer sampling would average away) most. Pixels off edges keep their
// colour. The weights were fitted against 4x4-supersampled renders of the same frames; an extra
// weight on the G-buffer's depth steps (silhouettes) brought them under half a percent nearer for
// another full-screen pass, so the pass reads the colour only. The film grain goes on afterwards, so
// that it is neither smoothed nor taken for edges.
#include <include/post_film_noise.glsl>
uniform sampler2D color_buffer;

out vec4 fragColor;

const float EdgeRange = 0.08;
const float EdgeShare = 0.5;
// A hard step (a silhouette against the sky, a bright wire) is blended by up to StepShare more, from
// a span of StepFrom in luma to StepFrom + StepRise: its stair steps read as a slope, not a staircase.
const float StepShare = 0.2;
const float StepFrom = 0.15;
const float StepRise = 0.3;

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
    float span = max(max(max(lb, la), max(ll, lr)), lc) - min(min(min(lb, la), min(ll, lr)), lc);
    if (span > EdgeRange) {
        float standsOut = abs(0.25 * (lb + la + ll + lr) - lc) / span;
        float hardStep = clamp((span - StepFrom) / StepRise, 0.0, 1.0);
        c = mix(c, 0.25 * (below + above + left + right), EdgeShare * standsOut + StepShare * hardStep);
    }
    fragColor = vec4(applyFilmNoise(c), 1.0);
}
