#version 330 core
// One direction of a star filter. Seven taps along Direction, symmetric about the pixel, with the
// weights (centre, 1, 2, 3 steps out); the stride grows fourfold with each pass B = 1, 2, 3, ... so
// that a chain of passes draws long streaks with few fetches. The engine draws two directions per
// pass and adds them, so each draw contributes half to keep the image's energy.
#include <include/post_bright.glsl>
uniform sampler2D tex;
uniform vec2 TexelSize;
uniform vec2 Direction;
uniform vec4 Weights;
uniform float B;

in vec2 uv;
out vec4 fragColor;

void main() {
    vec2 stride = Direction * TexelSize * pow(4.0, B - 1.0);
    vec3 sum = brightPass(texture(tex, uv).rgb) * Weights.x;
    for (int i = 1; i < 4; ++i) {
        vec3 pair = brightPass(texture(tex, uv + stride * float(i)).rgb)
                  + brightPass(texture(tex, uv - stride * float(i)).rgb);
        sum += pair * Weights[i];
    }
    fragColor = vec4(sum * 0.5, 1.0);
}
