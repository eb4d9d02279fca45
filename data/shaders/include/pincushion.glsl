// The pin screen's capture texture "pincushion_coord" (RGBA16F, one texel per pin), written by the
// capture programs ("pincushion/pincushion_coord", "_coord2", "_coord3") and read by the pin
// programs ("pincushion/pincushion", "pincushion/spheres", "pincushion/spikeroom",
// "hexagons/..." pin screens):
//
//   r     relief: how far the pin of this texel rises, in the pin grid's units (0 where empty). Each
//         capture program turns its surface's depth along the capture camera's axis into relief
//         with its own scale, so every pin program reads the same meaning.
//   g, b  x and y of the captured surface's unit normal in the capture camera's view space; z is
//         rebuilt as sqrt(1 - x^2 - y^2) (surfaces seen by the camera face it, z >= 0).
//   a     coverage: 1 where the capture drew a surface, 0 where it is empty (cleared to 0).
//
// The pin grid: instance i is texel (i mod width, i div width); "pincushion_texel_size" holds
// (width, height, 1 / width, 1 / height) of the target.
#ifndef PINCUSHION_GLSL
#define PINCUSHION_GLSL

vec4 pincushionEncode(float relief, vec3 viewNormal)
{
    vec3 n = normalize(viewNormal);
    if (n.z < 0.0) n = -n;
    return vec4(max(relief, 0.0), n.x, n.y, 1.0);
}

float pincushionRelief(vec4 texel) { return texel.r; }
float pincushionCoverage(vec4 texel) { return texel.a; }

vec3 pincushionNormal(vec4 texel)
{
    if (texel.a <= 0.0) return vec3(0.0, 0.0, 1.0);
    vec2 xy = texel.gb;
    return vec3(xy, sqrt(max(1.0 - dot(xy, xy), 0.0)));
}

ivec2 pincushionCell(int instance, vec4 texelSize)
{
    int width = max(int(texelSize.x + 0.5), 1);
    return ivec2(instance % width, instance / width);
}

// The cell's centre on a grid of the given spacing, centred on the origin (x right, y up).
vec2 pincushionGridPosition(ivec2 cell, vec4 texelSize, float spacing)
{
    return (vec2(cell) + 0.5 - texelSize.xy * 0.5) * spacing;
}

#endif
