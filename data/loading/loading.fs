#version 330 core
// The loading image at the brightness the fade gives in "color".
uniform sampler2D loading;
uniform vec4 color;
in vec2 uv;
out vec4 fragColor;

void main() {
    fragColor = texture(loading, uv) * color;
}
