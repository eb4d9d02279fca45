#ifndef POST_GLOW_GLSL
#define POST_GLOW_GLSL
// The glow family's image (glow, light streaks or radial blur, whichever ran) is light: it is added.
uniform sampler2D glow_buffer;

vec3 applyGlow(vec3 c, vec2 coord) {
    return c + texture(glow_buffer, coord).rgb;
}
#endif
