#version 330 core
// Camera motion blur. Each pixel is carried back to world space with CurrentMatrix (the inverse of
// the current projection x view) and forward into the view of a moment ago with PreviousMatrix; the
// lit image is then averaged along the path between the two screen positions. Background pixels
// (depth 1) move with the camera's rotation like everything else.
uniform sampler2D color_buffer;
uniform sampler2D depth_buffer;
uniform vec2 TexelSize;
uniform mat4 PreviousMatrix;
uniform mat4 CurrentMatrix;

in vec2 uv;
out vec4 fragColor;

const int SAMPLES = 8;
// Longest smear as a fraction of the screen: a camera cut would otherwise smear the whole picture.
const float MAX_SHIFT = 0.08;

void main() {
    float depth = texture(depth_buffer, uv).r;
    vec4 world = CurrentMatrix * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    world /= world.w;
    vec4 previous = PreviousMatrix * world;
    vec2 previousUv = previous.xy / max(abs(previous.w), 1e-6) * sign(previous.w) * 0.5 + 0.5;
    vec2 shift = uv - previousUv;
    float length_ = length(shift);
    if (length_ > MAX_SHIFT) shift *= MAX_SHIFT / length_;
    // A shift of less than a texel needs no smear; it also keeps a still camera exact.
    if (length_ < min(TexelSize.x, TexelSize.y)) {
        fragColor = vec4(texture(color_buffer, uv).rgb, 1.0);
        return;
    }
    vec3 sum = vec3(0.0);
    for (int i = 0; i < SAMPLES; ++i) {
        float t = float(i) / float(SAMPLES - 1) - 0.5;
        sum += texture(color_buffer, uv + shift * t).rgb;
    }
    fragColor = vec4(sum / float(SAMPLES), 1.0);
}
