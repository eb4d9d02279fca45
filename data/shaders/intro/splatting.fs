#version 330 core
// Splats: the splat shape inside the soft disc, blended by alpha.
#define SPRITE_FRAGMENT
#include <include/sprite.glsl>

uniform sampler2D particle;
uniform sampler2D splat;

in vec2 spriteCoord;
flat in vec4 spriteColour;
flat in float spriteDistance;
flat in float spriteSize;

out vec4 fragColour;

void main()
{
    float disc = texture(particle, spriteCoord).a;
    vec3 shape = texture(splat, spriteCoord).rgb;
    float fade = spriteDepthFade(spriteDistance, spriteSize);
    fragColour = vec4(spriteColour.rgb * shape, disc * spriteColour.a * fade);
}
