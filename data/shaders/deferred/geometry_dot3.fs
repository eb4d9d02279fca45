#version 330 core
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/material.glsl>

uniform sampler2D diffuse;
uniform sampler2D specular;
uniform sampler2D bump;
uniform sampler2D detail;

in vec3 viewNormal;
in vec3 viewTangent;
in float handedness;
in vec2 texCoord;

void main()
{
    vec3 n = tangentSpaceNormal(texture(bump, texCoord).xyz, viewNormal, viewTangent, handedness);
    if (!gl_FrontFacing)
        n = -n;
    vec3 albedo = texture(diffuse, texCoord).rgb * detailFactor(texture(detail, texCoord * DETAIL_SCALE).rgb);
    gbufferStore(albedo, specularIntensity(texture(specular, texCoord)), n);
}
