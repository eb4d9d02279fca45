#version 330 core
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/material.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;

in vec3 viewNormal;
in vec2 texCoord;
in float coverage;

void main()
{
    vec3 albedo = texture(diffuse, texCoord).rgb * (0.6 + 0.4 * coverage);
    gbufferStore(albedo, specularIntensity(texture(specular, texCoord)), viewNormal);
}
