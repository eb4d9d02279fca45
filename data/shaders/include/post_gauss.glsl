#ifndef POST_GAUSS_GLSL
#define POST_GAUSS_GLSL
// One direction of a separable Gaussian (sigma 3 texels, 17 taps), read as nine bilinear fetches
// placed between texel pairs. TexelSize is one texel of the target along the blur direction and zero
// across it; on the half-size effect images one iteration reaches about 16 screen pixels. The
// including program supplies gaussTap(at), the colour of the source at a point.
uniform vec2 TexelSize;

vec3 gaussTap(vec2 at);

vec3 gaussianBlur(vec2 coord) {
    const float offsets[4] = float[4](1.4584295168, 3.4039848067, 5.3518057801, 7.3029407160);
    const float weights[4] = float[4](0.2333084327, 0.1359278107, 0.0513831778, 0.0125949686);
    vec3 sum = gaussTap(coord) * 0.1335712203;
    for (int i = 0; i < 4; ++i) {
        sum += (gaussTap(coord + TexelSize * offsets[i]) + gaussTap(coord - TexelSize * offsets[i])) * weights[i];
    }
    return sum;
}
#endif
