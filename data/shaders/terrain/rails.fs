#version 330 core
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/material.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;

in vec3 viewNormal;

const float RAIL_LIFT = 2.2;
const float RAIL_EDGE = 1.2;
in vec2 texCoord;

void main()
{
    // The rails' dark grey reads as polished steel: lifted so the night's light and the virus's
    // lattice pick them out against the dark ground, brightest where they turn away from the eye.
    vec3 n = normalize(viewNormal);
    float edge = 1.0 - abs(n.z);
    vec3 albedo = texture(diffuse, texCoord).rgb * (RAIL_LIFT + RAIL_EDGE * edge);
    float shine = min(specularIntensity(texture(specular, texCoord)) * RAIL_LIFT, 1.0);
    gbufferStore(albedo, shine, n);
}
