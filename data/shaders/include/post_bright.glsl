#ifndef POST_BRIGHT_GLSL
#define POST_BRIGHT_GLSL
// The "color" of the glow family: rgb is a threshold per channel, a is the gain applied above it.
// The engines send their own colour on the very first draw of a chain and (0, 0, 0, 1) on every
// later one, which makes this the identity: only the source image is thresholded, never an
// intermediate result.
uniform vec4 color;

vec3 brightPass(vec3 c) {
    return max(c - color.rgb, vec3(0.0)) * color.a;
}
#endif
