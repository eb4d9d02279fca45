#version 330 core
// Edges of a finished picture, for a smoothing that follows runs of edges (the composite's own
// smoothing finds its edges in its single pass and does not draw this one). A pixel marks the boundary
// to its left neighbour and to the one below where the graded colour's luma steps: by EdgeThreshold on
// any boundary, or by half that across a silhouette (the view distance jumps by more than a tenth), so
// that dim outlines on dark ground are smoothed while shading and texture inside a surface keep their
// full threshold. One channel: (2 * left + below) / 3, read back with texelFetch.
#include <include/post_depth.glsl>
uniform sampler2D color_buffer;
uniform sampler2D depth_buffer;

out vec4 fragColor;

const float EdgeThreshold = 0.1;

float luma(ivec2 at) {
    return dot(texelFetch(color_buffer, at, 0).rgb, vec3(0.299, 0.587, 0.114));
}

float distanceAt(ivec2 at) {
    return linearDepth(texelFetch(depth_buffer, at, 0).r);
}

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 left = ivec2(max(p.x - 1, 0), p.y);
    ivec2 below = ivec2(p.x, max(p.y - 1, 0));
    float l = luma(p);
    float stepLeft = abs(l - luma(left));
    float stepBelow = abs(l - luma(below));
    float edgeLeft = 0.0, edgeBelow = 0.0;
    if (max(stepLeft, stepBelow) > 0.5 * EdgeThreshold) {
        float z = distanceAt(p);
        float jumpLeft = abs(z - distanceAt(left)) / z;
        float jumpBelow = abs(z - distanceAt(below)) / z;
        edgeLeft = step(jumpLeft > 0.1 ? 0.5 * EdgeThreshold : EdgeThreshold, stepLeft);
        edgeBelow = step(jumpBelow > 0.1 ? 0.5 * EdgeThreshold : EdgeThreshold, stepBelow);
        // The picture's own border is no edge.
        if (p.x == 0) edgeLeft = 0.0;
        if (p.y == 0) edgeBelow = 0.0;
    }
    float code = (2.0 * edgeLeft + edgeBelow) / 3.0;
    fragColor = vec4(code, code, code, 1.0);
}
