#version 330 core
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>

uniform sampler2D diffuse;

in vec3 viewNormal;
in vec2 texCoord;

void main()
{
    gbufferStore(texture(diffuse, texCoord).rgb, 0.3, viewNormal);
}
