#version 330 core
// The pin screen: one pin per texel of "pincushion_coord", standing on cell (n mod width, n div width)
// of a grid centred on the origin in the xy plane, for the cell numbers n of "pin_order" (the part
// lists the cells in view, those near the eye for the full pin and the others for the far one). The
// pin's head and the top of its shaft ride out along +z by the cell's relief while the foot of the
// shaft stays in the board, so a raised pin shows the length of shaft it was pushed out by. The head
// takes the captured surface's normal, so the heads of the raised pins shade like the bell they show.
#include <include/material.glsl>
#include <include/pincushion.glsl>

uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform vec4 pincushion_texel_size;
uniform sampler2D pincushion_coord;
uniform sampler2D specular;
// The cells this draw takes, in drawing order: instance i stands on the cell numbered by entry i
// (four numbers a texel).
uniform samplerBuffer pin_order;

in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec2 texCoord;
// The material's two scales are the same all over one instance: set once per vertex, not per pixel.
flat out float albedoScale;
flat out float shine;

// Grid units between neighbouring pins; the pin shape is made for cells of PIN_SHAPE_CELL.
const float PIN_SPACING = 0.75;
const float PIN_SHAPE_CELL = 2.0;
// The shaft runs from z = -4 to the underside of the head at 0.8 (shape units).
const float SHAFT_TOP = 0.0;

void main()
{
    int pin = int(texelFetch(pin_order, gl_InstanceID >> 2)[gl_InstanceID & 3]);
    ivec2 cell = pincushionCell(pin, pincushion_texel_size);
    vec4 captured = texelFetch(pincushion_coord, cell, 0);
    float relief = pincushionRelief(captured);
    float coverage = pincushionCoverage(captured);

    vec3 p = POSITION * (PIN_SPACING / PIN_SHAPE_CELL);
    p.z += POSITION.z > SHAFT_TOP ? relief : 0.0;
    p.xy += pincushionGridPosition(cell, pincushion_texel_size, PIN_SPACING);

    float head = smoothstep(0.2, 0.9, NORMAL.z);
    vec3 n = normalize(mix(NORMAL, pincushionNormal(captured), 0.85 * head));
    viewNormal = NormalMatrix * n;
    texCoord = (vec2(cell) + 0.25 + 0.5 * TEXCOORD) * pincushion_texel_size.zw;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);

    // A shown pin is polished, one at rest dull and dark. The specular map is read at the cell's centre
    // here, one texel per vertex, instead of filtered for every pixel the cell covers.
    float shown = coverage * smoothstep(0.0, 2.0, relief);
    vec2 cellCentre = (vec2(cell) + 0.5) * pincushion_texel_size.zw;
    ivec2 specularTexel = min(ivec2(cellCentre * vec2(textureSize(specular, 0))), textureSize(specular, 0) - 1);
    albedoScale = mix(0.55, 1.1, shown);
    shine = specularIntensity(texelFetch(specular, specularTexel, 0)) * mix(0.35, 1.0, shown);
}
