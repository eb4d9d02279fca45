#version 330 core
// Separable blur step; the engine alternates the direction through TexelSize.
#include <include/post_gauss.glsl>
uniform sampler2D tex;

in vec2 uv;
out vec4 fragColor;

vec3 gaussTap(vec2 at) {
    return texture(tex, at).rgb;
}

void main() {
    fragColor = vec4(gaussianBlur(uv), 1.0);
}
