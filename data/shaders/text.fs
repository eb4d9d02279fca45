#version 330 core
#include <include/font.glsl>

uniform sampler2D font;
uniform vec4 color;

in vec2 texCoord;

out vec4 fragColour;

void main()
{
    float coverage = fontCoverage(texture(font, texCoord));
    fragColour = vec4(color.rgb * coverage, color.a * coverage);
}
