#version 330 core
// Vertex stage of the star filter. What depends only on the draw's uniforms (the stride of pass B and
// the weights of its taps, see lightstreaks.fs) is worked out here, once per corner, and handed to
// every pixel flat instead of being raised to its powers again at each one.
uniform vec2 TexelSize;
uniform vec2 Direction;
uniform vec4 Weights;
uniform float B;

in vec2 POSITION;
out vec2 uv;
flat out vec2 stride;
flat out vec3 weight;
flat out float normalise;

void main() {
    uv = POSITION;
    gl_Position = vec4(POSITION * 2.0 - 1.0, 0.0, 1.0);
    float scale = pow(4.0, B - 1.0);
    stride = Direction * TexelSize * scale;
    vec3 relative = clamp(Weights.yzw / max(Weights.x, 1e-4), 0.0, 1.0);
    weight = pow(relative, vec3(scale));
    float total = 1.0;
    for (int i = 0; i < 3; ++i) total += 2.0 * weight[i];
    normalise = 0.5 / total;
}
