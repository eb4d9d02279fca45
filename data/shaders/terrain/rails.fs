#version 330 core
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/material.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;

in vec3 viewNormal;
in vec2 texCoord;

void main()
{
    gbufferStore(texture(diffuse, texCoord).rgb, specularIntensity(texture(specular, texCoord)), viewNormal);
}
