#version 330 core
#define SPRITE_FRAGMENT
#include <include/sprite.glsl>

uniform sampler2D particle;

in vec2 spriteCoord;
flat in vec3 spriteColour;
flat in float spriteDistance;
flat in float spriteSize;

out vec4 fragColour;

void main()
{
    vec4 sprite = texture(particle, spriteCoord);
    float fade = spriteDepthFade(spriteDistance, spriteSize);
    fragColour = vec4(spriteColour * sprite.rgb * fade, 0.0);
}
