#version 330 core
// The ribbon exists up to "extrude_time" along the path; "gradient_time" moves a brighter band of
// the "gradient" noise along it.
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/material.glsl>

uniform float extrude_time;
uniform float gradient_time;
uniform sampler2D gradient;
uniform sampler2D diffuse;
uniform sampler2D specular;

in vec3 viewNormal;
in vec2 texCoord;

void main()
{
    if (texCoord.y > extrude_time)
        discard;
    float band = texture(gradient, vec2(texCoord.x, texCoord.y * 0.05 - gradient_time)).r;
    vec3 albedo = texture(diffuse, texCoord).rgb + vec3(0.6, 0.7, 0.8) * band;
    gbufferStore(albedo, specularIntensity(texture(specular, texCoord)) + 0.5 * band, viewNormal);
}
