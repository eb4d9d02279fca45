#version 330 core
// The pin screen's second form: one sphere per texel of "pincushion_coord" on the same grid as the
// pins (the cells of "pin_order", as for the pins), its centre raised by the cell's relief and its radius growing with it, from a bead on the
// empty board to a ball that touches its neighbours where the bell comes nearest.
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

// The same grid as the pins; the sphere shape has radius SPHERE_SHAPE_RADIUS.
const float PIN_SPACING = 0.75;
const float SPHERE_SHAPE_RADIUS = 0.9;
// Radii in cells: at rest, and from FULL_RELIEF (grid units) on.
// At rest the beads touch, so the empty board reads as a closed surface, not a net.
const float REST_RADIUS = 0.5;
const float FULL_RADIUS = 0.72;
const float FULL_RELIEF = 24.0;

void main()
{
    int pin = int(texelFetch(pin_order, gl_InstanceID >> 2)[gl_InstanceID & 3]);
    ivec2 cell = pincushionCell(pin, pincushion_texel_size);
    vec4 captured = texelFetch(pincushion_coord, cell, 0);
    float relief = pincushionRelief(captured);
    float coverage = pincushionCoverage(captured);

    float grow = sqrt(clamp(relief / FULL_RELIEF, 0.0, 1.0));
    float radius = mix(REST_RADIUS, FULL_RADIUS, grow) * PIN_SPACING;
    vec3 p = POSITION * (radius / SPHERE_SHAPE_RADIUS);
    p.z += relief;
    p.xy += pincushionGridPosition(cell, pincushion_texel_size, PIN_SPACING);

    // A little of the captured surface's normal keeps the bell's shading across the balls.
    vec3 n = normalize(normalize(NORMAL) + 1.4 * coverage * pincushionNormal(captured));
    viewNormal = NormalMatrix * n;
    texCoord = (vec2(cell) + 0.25 + 0.5 * TEXCOORD) * pincushion_texel_size.zw;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);

    // A shown sphere is polished, one at rest dull and dark. The specular map is read at the cell's centre
    // here, one texel per vertex, instead of filtered for every pixel the cell covers.
    float shown = coverage * smoothstep(0.0, 2.0, relief);
    vec2 cellCentre = (vec2(cell) + 0.5) * pincushion_texel_size.zw;
    ivec2 specularTexel = min(ivec2(cellCentre * vec2(textureSize(specular, 0))), textureSize(specular, 0) - 1);
    albedoScale = mix(0.55, 0.95, shown);
    shine = specularIntensity(texelFetch(specular, specularTexel, 0)) * mix(0.35, 1.0, shown);
}
