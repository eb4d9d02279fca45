// Reading the font atlas. A glyph cell holds the stroke (white, full alpha) inside a soft halo (pale
// blue, alpha falling off with the distance from the stroke); outside both, alpha is 0.
#ifndef FONT_GLSL
#define FONT_GLSL

// How much of the texel the glyph covers, stroke and halo together.
float fontCoverage(vec4 texel)
{
    return min(texel.a, max(texel.r, max(texel.g, texel.b)));
}

// The stroke alone: 1 inside it, 0 in the halo and outside. The atlas blends its red channel from the
// halo's 0.55 up to the stroke's 1.
float fontStroke(vec4 texel)
{
    return texel.a > 0.0 ? clamp((texel.r - 0.55) / 0.45, 0.0, 1.0) : 0.0;
}

// The halo around the stroke, without the stroke.
float fontHalo(vec4 texel)
{
    return texel.a * (1.0 - fontStroke(texel));
}

#endif
