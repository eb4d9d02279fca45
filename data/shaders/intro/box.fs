#version 330 core
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/material.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;
uniform sampler2D bump;

in vec3 viewNormal;
in vec3 viewTangent;
in vec3 viewBitangent;
in vec2 texCoord;

void main()
{
    vec3 n = tangentSpaceNormal(texture(bump, texCoord).xyz, viewNormal, viewTangent, viewBitangent);
    gbufferStore(texture(diffuse, texCoord).rgb, specularIntensity(texture(specular, texCoord)), n);
}
