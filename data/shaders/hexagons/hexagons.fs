#version 330 core
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>

uniform sampler2D diffuse;
uniform sampler2D lightmap;

in vec3 viewNormal;
in vec2 texCoord;
in float glow;

void main()
{
    vec3 albedo = texture(diffuse, texCoord).rgb + texture(lightmap, texCoord).rgb * glow * 0.5;
    gbufferStore(albedo, 0.4, viewNormal);
}
