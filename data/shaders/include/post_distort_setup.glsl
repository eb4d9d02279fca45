#ifndef POST_DISTORT_SETUP_GLSL
#define POST_DISTORT_SETUP_GLSL
// The distortion's read of its tile (post_distort.glsl), set up in the vertex stage: the level, the
// texel scale and offset of gl_FragCoord, and the wrap mask are the same for every pixel of the draw.
// The tile is read one texel at a time, from the first level whose texels lie at least a pixel apart
// (the top level up to tile scale 1, the next one up to scale 2, ...): the red channel is white noise,
// so the level sets how far neighbouring pixels are pushed apart, and this one keeps that spread near
// a filtered read's. The texture is a power of two on each side and repeats.
uniform sampler2D distort_lut;
#include <include/post_screen.glsl>
uniform vec3 distortParams;

flat out int distortLevel;
flat out ivec2 distortWrap;
flat out vec2 distortScale;
flat out vec2 distortOffset;

void setUpDistortion() {
    // No further than the last level (1 x 1 for a square tile), whatever the scale; a power of two
    // (a level exactly a pixel apart) is not pushed one level further by the rounding of log2.
    ivec2 top = textureSize(distort_lut, 0);
    int last = int(log2(float(max(top.x, top.y))) + 0.5);
    distortLevel = min(int(ceil(log2(max(distortParams.y, 1.0)) - 0.001)), last);
    ivec2 size = textureSize(distort_lut, distortLevel);
    distortWrap = size - 1;
    distortScale = invViewport * distortParams.y * vec2(size);
    distortOffset = vec2(distortParams.z) * vec2(size);
}
#endif
