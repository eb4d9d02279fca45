#version 330 core
// Edge mask from the G-buffer's normals: a pixel is an edge where the normal turns by more than
// about 25 degrees towards a neighbour. Written to a one-channel target, 1 = edge.
uniform sampler2D normal_depth;
uniform vec2 TexelSize;

in vec2 uv;
out vec4 fragColor;

// "normal_depth" holds the unit view-space normal in xyz (the G-buffer layout of the geometry pass);
// empty pixels hold (0, 0, -1), so silhouettes against the sky count as edges too.
vec3 normalAt(vec2 at) {
    return texture(normal_depth, at).xyz;
}

void main() {
    vec3 n = normalAt(uv);
    float turn = min(min(dot(n, normalAt(uv + vec2(TexelSize.x, 0.0))),
                         dot(n, normalAt(uv - vec2(TexelSize.x, 0.0)))),
                     min(dot(n, normalAt(uv + vec2(0.0, TexelSize.y))),
                         dot(n, normalAt(uv - vec2(0.0, TexelSize.y)))));
    float edge = step(turn, 0.9);
    fragColor = vec4(edge, edge, edge, 1.0);
}
