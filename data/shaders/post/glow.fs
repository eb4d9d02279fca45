#version 330 core
// Separable blur of the bright part of the image: the first draw keeps what lies above the threshold
// of "color" and scales it; every later draw only blurs.
#include <include/post_gauss.glsl>
#include <include/post_bright.glsl>
uniform sampler2D tex;

in vec2 uv;
out vec4 fragColor;

vec3 gaussTap(vec2 at) {
    return brightPass(texture(tex, at).rgb);
}

void main() {
    fragColor = vec4(gaussianBlur(uv), 1.0);
}
