#ifndef POST_DISTORT_GLSL
#define POST_DISTORT_GLSL
// Screen distortion from a tiling noise texture. distortParams = (strength in screen units, tile
// scale, scroll): the red and green channels of the tile, read at
// gl_FragCoord * invViewport * scale + scroll, push the image by up to strength in each axis.
// Strength 0 leaves the image in place.
// The tile is read one texel at a time, at the level the vertex stage chose (post_distort_setup.glsl):
// for the pushes of under a pixel the parts use, a filtered read between two levels (eight texels and
// the level choice) cost a fifth of the composite and changed nothing a viewer could see.
uniform sampler2D distort_lut;
uniform vec3 distortParams;

flat in int distortLevel;
flat in ivec2 distortWrap;
flat in vec2 distortScale;
flat in vec2 distortOffset;

vec2 distortCoord(vec2 coord) {
    vec2 at = gl_FragCoord.xy * distortScale + distortOffset;
    vec2 push = texelFetch(distort_lut, ivec2(floor(at)) & distortWrap, distortLevel).rg * 2.0 - 1.0;
    return coord + push * distortParams.x;
}
#endif
