#version 330 core
// Pins into the G-buffer: the "diffuse" map taken half-way to grey (blued steel rather than paint),
// darkened low in the field where the pins crowd each other and brightened towards the tips of
// raised pins, with the "specular" map's highlight.
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/material.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;

in vec3 viewNormal;
in vec2 texCoord;
in float relief;
in float elevation;

void main()
{
    float crowding = smoothstep(0.0, 1.5, elevation);
    float tip = smoothstep(0.5, 4.0, relief) * smoothstep(0.5 * relief, relief + 0.2, elevation);
    vec3 paint = texture(diffuse, texCoord).rgb;
    vec3 steel = mix(vec3(dot(paint, vec3(0.299, 0.587, 0.114))), paint, 0.45) * 1.15;
    vec3 albedo = steel * (0.45 + 0.55 * crowding) + vec3(0.3, 0.33, 0.36) * tip;
    float shine = specularIntensity(texture(specular, texCoord)) * (1.0 + 2.0 * tip);
    vec3 n = gl_FrontFacing ? viewNormal : -viewNormal;
    gbufferStore(albedo, shine, n);
}
