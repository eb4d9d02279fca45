#ifndef POST_GAUSS_GLSL
#define POST_GAUSS_GLSL
// One direction of a separable 9-tap Gaussian, read as five bilinear fetches placed between texel
// pairs. TexelSize is one texel of the target along the blur direction and zero across it. The
// including program supplies gaussTap(at), the colour of the source at a point.
uniform vec2 TexelSize;

vec3 gaussTap(vec2 at);

vec3 gaussianBlur(vec2 coord) {
    const float offset1 = 1.3846153846;
    const float offset2 = 3.2307692308;
    const float weight0 = 0.2270270270;
    const float weight1 = 0.3162162162;
    const float weight2 = 0.0702702703;
    return gaussTap(coord) * weight0
         + (gaussTap(coord + TexelSize * offset1) + gaussTap(coord - TexelSize * offset1)) * weight1
         + (gaussTap(coord + TexelSize * offset2) + gaussTap(coord - TexelSize * offset2)) * weight2;
}
#endif
