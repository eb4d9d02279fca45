#ifndef POST_DISTORT_GLSL
#define POST_DISTORT_GLSL
// Screen distortion from a tiling noise texture. distortParams = (strength in screen units, tile
// scale, scroll): the red and green channels of the tile, read at
// gl_FragCoord * invViewport * scale + scroll, push the image by up to strength in each axis.
// Strength 0 leaves the image in place.
// The push is a fraction of a pixel (the parts' strengths are about one pixel at most), so the tile
// is read one texel at a time from its top level: a filtered read between levels (eight texels and
// the level choice) moved the picture by no more than a twentieth of a pixel and cost a fifth of the
// composite. The texture is a power of two on each side and repeats.
uniform sampler2D distort_lut;
#include <include/post_screen.glsl>
uniform vec3 distortParams;

vec2 distortCoord(vec2 coord) {
    ivec2 size = textureSize(distort_lut, 0);
    vec2 at = (gl_FragCoord.xy * invViewport * distortParams.y + vec2(distortParams.z)) * vec2(size);
    vec2 push = texelFetch(distort_lut, ivec2(floor(at)) & (size - 1), 0).rg * 2.0 - 1.0;
    return coord + push * distortParams.x;
}
#endif
