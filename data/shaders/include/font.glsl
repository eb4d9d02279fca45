// Coverage of a font atlas texel: the glyph strokes are bright on black, with or without alpha.
#ifndef FONT_GLSL
#define FONT_GLSL

float fontCoverage(vec4 texel)
{
    return min(texel.a, max(texel.r, max(texel.g, texel.b)));
}

#endif
