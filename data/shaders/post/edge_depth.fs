#version 330 core
// Edge mask from depth: a pixel is an edge where its view distance departs from the straight line
// through its neighbours (a silhouette or a crease), relative to its own distance so that far
// surfaces are judged like near ones. Written to a one-channel target, 1 = edge.
#include <include/post_depth.glsl>
uniform sampler2D depth_buffer;
uniform vec2 TexelSize;

in vec2 uv;
out vec4 fragColor;

float viewDepth(vec2 at) {
    return linearDepth(texture(depth_buffer, at).r);
}

void main() {
    float z = viewDepth(uv);
    float dx = abs(viewDepth(uv + vec2(TexelSize.x, 0.0)) + viewDepth(uv - vec2(TexelSize.x, 0.0)) - 2.0 * z);
    float dy = abs(viewDepth(uv + vec2(0.0, TexelSize.y)) + viewDepth(uv - vec2(0.0, TexelSize.y)) - 2.0 * z);
    float edge = step(0.05, max(dx, dy) / z);
    fragColor = vec4(edge, edge, edge, 1.0);
}
