#version 330 core
// One direction of a star filter. Seven taps along Direction, symmetric about the pixel; the stride
// grows fourfold with each pass B = 1, 2, 3, ... so that a chain of passes covers long streaks with
// few fetches. Weights give the fall-off of the first pass (centre, then one, two and three steps
// out), taken relative to the centre: r1, r2, r3. Pass B weighs its taps r^(4^(B-1)), so the chain
// multiplies out to one smooth fall-off along the whole streak instead of repeating the first pass's
// shape at every stride; weights near 1 make long streaks.
// The stride and weights depend on the uniforms alone and come from the vertex stage.
// Each draw is normalised to the sum of its weights and contributes half, since the engine adds two
// directions per pass: an even area keeps its brightness (anything more floods the picture wherever
// a wide area passes the threshold), and a small light spreads along the arms. On the 8-bit effect
// images faint arms round away, so visible streaks from small lights come from the gain of "color".
#include <include/post_bright.glsl>
uniform sampler2D tex;

in vec2 uv;
// From the vertex stage: the same for every pixel of the draw.
flat in vec2 stride;
flat in vec3 weight;
flat in float normalise;
out vec4 fragColor;

void main() {
    vec3 sum = brightPass(texture(tex, uv).rgb);
    for (int i = 1; i < 4; ++i) {
        vec3 pair = brightPass(texture(tex, uv + stride * float(i)).rgb)
                  + brightPass(texture(tex, uv - stride * float(i)).rgb);
        sum += pair * weight[i - 1];
    }
    fragColor = vec4(sum * normalise, 1.0);
}
