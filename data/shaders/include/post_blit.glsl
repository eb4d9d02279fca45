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

in vec2 uv;
out vec4 fragColor;

void main() {
    vec2 coord = distortCoord(uv);
    vec3 c = texture(color_buffer, coord).rgb;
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
