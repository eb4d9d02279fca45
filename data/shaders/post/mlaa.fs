#version 330 core
// Edge-directed smoothing: where the edge mask is set, the pixel is blended with its two neighbours
// across the edge (the axis along which the colour changes most), softening stair steps without
// blurring flat areas. Reads the lit image and the mask written by an edge program.
uniform sampler2D color_buffer;
uniform sampler2D edge_buffer;
uniform vec2 TexelSize;

in vec2 uv;
out vec4 fragColor;

float luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}

void main() {
    vec3 c = texture(color_buffer, uv).rgb;
    float edge = texture(edge_buffer, uv).r;
    if (edge < 0.5) {
        fragColor = vec4(c, 1.0);
        return;
    }
    vec3 left = texture(color_buffer, uv - vec2(TexelSize.x, 0.0)).rgb;
    vec3 right = texture(color_buffer, uv + vec2(TexelSize.x, 0.0)).rgb;
    vec3 down = texture(color_buffer, uv - vec2(0.0, TexelSize.y)).rgb;
    vec3 up = texture(color_buffer, uv + vec2(0.0, TexelSize.y)).rgb;
    float across = abs(luma(left) - luma(right));
    float along = abs(luma(down) - luma(up));
    vec3 blend = across > along ? (left + right) * 0.5 : (down + up) * 0.5;
    fragColor = vec4(mix(c, blend, 0.5), 1.0);
}
