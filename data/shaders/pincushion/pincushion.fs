#version 330 core
// Copper pins into the G-buffer: the pins that show a bell are polished, the board of pins at rest
// around them dull and dark, so the relief stands out even where the light is flat.
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>

uniform sampler2D diffuse;

in vec3 viewNormal;
in vec2 texCoord;
flat in float albedoScale;
flat in float shine;

void main()
{
    gbufferStore(texture(diffuse, texCoord).rgb * albedoScale, shine, viewNormal);
}
