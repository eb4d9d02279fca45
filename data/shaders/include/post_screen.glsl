#ifndef POST_SCREEN_GLSL
#define POST_SCREEN_GLSL
// invViewport = 1/256 in both axes: one texel of a 256-texel tiling texture per screen pixel, at every
// window size.
uniform vec2 invViewport;
#endif
