#version 330 core
// Copper spheres into the G-buffer: the spheres that show a bell are polished, the beads at rest
// around them dull and dark, so the relief stands out even where the light is flat.
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/material.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;

in vec3 viewNormal;
in vec2 texCoord;
in float coverage;
in float height;

void main()
{
    float shown = coverage * smoothstep(0.0, 2.0, height);
    vec3 albedo = texture(diffuse, texCoord).rgb * mix(0.55, 0.95, shown);
    float shine = specularIntensity(texture(specular, texCoord)) * mix(0.35, 1.0, shown);
    gbufferStore(albedo, shine, viewNormal);
}
