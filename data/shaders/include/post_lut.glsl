#ifndef POST_LUT_GLSL
#define POST_LUT_GLSL
// Colour grading through a 16x16x16 look-up cube unwrapped into a 256 x 16 image: blue picks one of
// sixteen 16-texel tiles from left to right, red runs across a tile, green runs from the bottom row
// of the image to the top. An identity table therefore leaves every colour unchanged.
// lut_fade blends from the ungraded colour (0) to the fully graded one (1).
uniform sampler2D color_lut;
uniform float lut_fade;

vec3 gradeColour(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    float blue = c.b * 15.0;
    float tile0 = floor(blue);
    float tile1 = min(tile0 + 1.0, 15.0);
    // Texel centres: the red and green ends land on the first and last texel of a tile, not its edge.
    vec2 inTile = vec2(c.r * 15.0 + 0.5, c.g * 15.0 + 0.5) / vec2(256.0, 16.0);
    // Level 0 only: the shared texture has mipmaps, and a blurred table would grade wrongly.
    vec3 a = textureLod(color_lut, inTile + vec2(tile0 / 16.0, 0.0), 0.0).rgb;
    vec3 b = textureLod(color_lut, inTile + vec2(tile1 / 16.0, 0.0), 0.0).rgb;
    return mix(a, b, blue - tile0);
}

vec3 applyLut(vec3 c) {
    return mix(c, gradeColour(c), lut_fade);
}
#endif
