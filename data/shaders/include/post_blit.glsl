// The final composite. A variant defines any of BLIT_DOF, BLIT_SSAO and BLIT_GLOW before including
// this file and gets exactly those stages; the stages every variant shares (distortion, colour
// look-up, gamma, film noise) always run, with neutral settings costing a few fetches.
#include <include/post_distort.glsl>
#include <include/post_lut.glsl>
#include <include/post_gamma.glsl>
#include <include/post_film_noise.glsl>
#ifdef BLIT_DOF
#include <include/post_dof.glsl>
#endif
#ifdef BLIT_SSAO
#include <include/post_occlusion.glsl>
#endif
#ifdef BLIT_GLOW
#include <include/post_glow.glsl>
#endif

uniform sampler2D color_buffer;
// 1 with the antialiasing on: the lit picture (nearest-filtered) is read between its texels, so the
// distortion's sub-pixel push moves it smoothly instead of in whole-pixel jumps. 0: the nearest texel.
uniform float resampleBetweenTexels;

in vec2 uv;
out vec4 fragColor;

vec3 litPicture(vec2 coord) {
    if (resampleBetweenTexels < 0.5) return texture(color_buffer, coord).rgb;
    ivec2 top = textureSize(color_buffer, 0) - 1;
    vec2 at = coord * vec2(top + 1) - 0.5;
    vec2 f = fract(at);
    ivec2 low = clamp(ivec2(floor(at)), ivec2(0), top);
    ivec2 high = min(low + 1, top);
    vec3 a = texelFetch(color_buffer, low, 0).rgb;
    vec3 b = texelFetch(color_buffer, ivec2(high.x, low.y), 0).rgb;
    vec3 c = texelFetch(color_buffer, ivec2(low.x, high.y), 0).rgb;
    vec3 d = texelFetch(color_buffer, high, 0).rgb;
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

void main() {
    vec2 coord = distortCoord(uv);
    vec3 c = litPicture(coord);
#ifdef BLIT_DOF
    c = applyDepthOfField(c, coord);
#endif
#ifdef BLIT_SSAO
    c *= occlusion(coord);
#endif
#ifdef BLIT_GLOW
    c = applyGlow(c, coord);
#endif
    c = applyLut(c);
    c = applyGamma(c);
    c = applyFilmNoise(c);
    fragColor = vec4(c, 1.0);
}
