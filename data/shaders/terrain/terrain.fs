#version 330 core
// Layer parameters: (x, y, z, w) = (texture repeat, specular, unused, unused) for each layer;
// "mapStrength" scales the detail normal map.
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/material.glsl>

uniform sampler2D dirt;
uniform sampler2D grass;
uniform sampler2D rock;
uniform sampler2D snow;
uniform sampler2D detail;
uniform sampler2D bump;
uniform vec4 grassParams;
uniform vec4 dirtParams;
uniform vec4 rockParams;
uniform vec4 snowParams;
uniform vec4 mapStrength;

in vec3 viewNormal;
in vec3 viewTangent;
in vec3 viewBitangent;
in vec2 texCoord;
in float height;
in float flatness;

vec3 layer(sampler2D map, vec4 params)
{
    return texture(map, texCoord * max(params.x, 1.0)).rgb;
}

void main()
{
    float snowWeight = smoothstep(13.0, 17.0, height);
    float rockWeight = (1.0 - smoothstep(0.55, 0.8, flatness)) * (1.0 - snowWeight);
    float grassWeight = smoothstep(0.0, 6.0, height) * (1.0 - rockWeight) * (1.0 - snowWeight);
    float dirtWeight = max(1.0 - snowWeight - rockWeight - grassWeight, 0.0);
    vec3 albedo = layer(dirt, dirtParams) * dirtWeight + layer(grass, grassParams) * grassWeight
                + layer(rock, rockParams) * rockWeight + layer(snow, snowParams) * snowWeight;
    albedo *= detailFactor(texture(detail, texCoord * DETAIL_SCALE * 4.0).rgb);
    float specular = dirtParams.y * dirtWeight + grassParams.y * grassWeight + rockParams.y * rockWeight
                   + snowParams.y * snowWeight;
    vec3 mapped = tangentSpaceNormal(texture(bump, texCoord * 16.0).xyz, viewNormal, viewTangent, viewBitangent);
    vec3 n = normalize(mix(normalize(viewNormal), mapped, clamp(mapStrength.x, 0.0, 1.0)));
    gbufferStore(albedo, specular, n);
}
