#ifndef POST_FILM_NOISE_GLSL
#define POST_FILM_NOISE_GLSL
// Film grain: one texel of the tiling noise texture per screen pixel, shifted every frame by the two
// smooth gradient-noise values in noiseParams.xy; noiseParams.z is the grain's amplitude.
uniform sampler2D noise_lut;
uniform vec3 noiseParams;
#include <include/post_screen.glsl>

vec3 applyFilmNoise(vec3 c) {
    vec2 at = gl_FragCoord.xy * invViewport + noiseParams.xy;
    // One texel per pixel is the top level (the texture has mipmaps): named, it spares the sampler
    // the derivatives and the level choice that would pick the same level.
    float grain = textureLod(noise_lut, at, 0.0).b - 0.5;
    return c + vec3(grain * noiseParams.z);
}
#endif
