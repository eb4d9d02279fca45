#version 330 core
// Ambient occlusion from the depth buffer alone. Around each pixel, pairs of samples are taken on
// opposite sides; on a plane their depths straddle the pixel's, in a crease both lie in front of
// it. The pair's excess t = (2 z - z1 - z2) / 2 x depthScale (view units) therefore measures how
// deep the pixel sits in a hollow. Each pair occludes by
//     t / (t + attBias) / (1 + attScale t^2)
// (attBias ignores the tiny excess of curved or noisy surfaces, attScale lets occluders far in front
// count less, so silhouettes cast no halo), and the result is (1 - mean)^attPower.
// The sample disc spans radius / z of the screen, about radius view units at distance z; its
// rotation cycles through a 4 x 4 pixel pattern that the composite averages away.
#include <include/post_depth.glsl>
uniform sampler2D depth_buffer;
uniform vec2 TexelSize;
uniform vec2 InvViewport;
uniform vec2 ScreenSize;
uniform float radius;
uniform float attBias;
uniform float attScale;
uniform float attPower;
uniform float depthScale;

in vec2 uv;
out vec4 fragColor;

const int DIRECTIONS = 6;
const int RINGS = 3;

float viewDepth(vec2 at) {
    return linearDepth(texture(depth_buffer, at).r);
}

float pairOcclusion(float z, vec2 at, vec2 offset) {
    float t = (2.0 * z - viewDepth(at + offset) - viewDepth(at - offset)) * 0.5 * depthScale;
    if (t <= 0.0) return 0.0;
    return t / (t + max(attBias, 1e-4)) / (1.0 + attScale * t * t);
}

void main() {
    float depth = texture(depth_buffer, uv).r;
    if (depth >= 1.0) {
        fragColor = vec4(1.0);
        return;
    }
    float z = linearDepth(depth);
    // Square pixels: the disc is measured in screen heights and stretched back by the aspect.
    vec2 disc = vec2(ScreenSize.y * InvViewport.x, 1.0) * (radius / z);
    // At least a pixel, so that far surfaces still compare with their neighbours.
    disc = max(disc, TexelSize * 1.5);
    ivec2 cell = ivec2(gl_FragCoord.xy) & 3;
    float rotation = float(cell.x * 4 + cell.y) * (3.14159265 / float(DIRECTIONS) / 16.0);
    float sum = 0.0;
    for (int d = 0; d < DIRECTIONS; ++d) {
        float angle = rotation + float(d) * 3.14159265 / float(DIRECTIONS);
        vec2 direction = vec2(cos(angle), sin(angle));
        for (int r = 1; r <= RINGS; ++r) {
            float reach = float(r) / float(RINGS) - float(cell.x ^ cell.y) / float(4 * RINGS);
            sum += pairOcclusion(z, uv, direction * disc * reach);
        }
    }
    float open = clamp(1.0 - sum / float(DIRECTIONS * RINGS), 0.0, 1.0);
    fragColor = vec4(vec3(pow(open, attPower)), 1.0);
}
