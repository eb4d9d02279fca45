#ifndef POST_DISTORT_GLSL
#define POST_DISTORT_GLSL
// Screen distortion from a tiling noise texture. distortParams = (strength in screen units, tile
// scale, scroll): the red and green channels of the tile, read at
// gl_FragCoord * invViewport * scale + scroll, push the image by up to strength in each axis.
// Strength 0 leaves the image in place.
uniform sampler2D distort_lut;
#include <include/post_screen.glsl>
uniform vec3 distortParams;

vec2 distortCoord(vec2 coord) {
    vec2 at = gl_FragCoord.xy * invViewport * distortParams.y + vec2(distortParams.z);
    vec2 push = texture(distort_lut, at).rg * 2.0 - 1.0;
    return coord + push * distortParams.x;
}
#endif
