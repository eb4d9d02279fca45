#version 330 core
// The pin screen: one pin per texel of "pincushion_coord", instance i standing on cell
// (i mod width, i div width) of a grid centred on the origin in the xy plane. The pin's head and the
// top of its shaft ride out along +z by the cell's relief while the foot of the shaft stays in the
// board, so a raised pin shows the length of shaft it was pushed out by. The head takes the captured
// surface's normal, so the heads of the raised pins shade like the bell they show.
#include <include/pincushion.glsl>

uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform vec4 pincushion_texel_size;
uniform sampler2D pincushion_coord;

in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec2 texCoord;
out float coverage;
out float height;

// Grid units between neighbouring pins; the pin shape is made for cells of PIN_SHAPE_CELL.
const float PIN_SPACING = 0.75;
const float PIN_SHAPE_CELL = 2.0;
// The shaft runs from z = -4 to the underside of the head at 0.8 (shape units).
const float SHAFT_TOP = 0.0;

void main()
{
    ivec2 cell = pincushionCell(gl_InstanceID, pincushion_texel_size);
    vec4 captured = texelFetch(pincushion_coord, cell, 0);
    float relief = pincushionRelief(captured);
    coverage = pincushionCoverage(captured);
    height = relief;

    vec3 p = POSITION * (PIN_SPACING / PIN_SHAPE_CELL);
    p.z += POSITION.z > SHAFT_TOP ? relief : 0.0;
    p.xy += pincushionGridPosition(cell, pincushion_texel_size, PIN_SPACING);

    float head = smoothstep(0.2, 0.9, NORMAL.z);
    vec3 n = normalize(mix(NORMAL, pincushionNormal(captured), 0.85 * head));
    viewNormal = NormalMatrix * n;
    texCoord = (vec2(cell) + 0.25 + 0.5 * TEXCOORD) * pincushion_texel_size.zw;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
