#version 330 core
// Splats: one of the four paint shapes of "splat" (picked by the launch phase, turned by it too),
// cut by the soft disc of "particle", blended by alpha into the lit image and faded where the
// splat meets the wall so that a landed splat reads as paint on the metal, not a card before it.
#define SPRITE_FRAGMENT
#include <include/sprite.glsl>

uniform sampler2D particle;
uniform sampler2D splat;

in vec2 spriteCoord;
flat in vec4 spriteColour;
flat in float spriteDistance;
flat in float spriteSize;
flat in float spriteTurn;

out vec4 fragColour;

void main()
{
    vec2 c = spriteCoord - 0.5;
    float s = sin(spriteTurn), co = cos(spriteTurn);
    vec2 turned = vec2(co * c.x - s * c.y, s * c.x + co * c.y) + 0.5;
    float disc = texture(particle, spriteCoord).a;
    float shape = texture(splat, turned).r;
    // Paint is thick: the shape's edge is hardened, its centre left full.
    float paint = smoothstep(0.25, 0.6, shape) * disc;
    // Half a splat's size of tolerance: a splat resting on a plate in front of the plane still shows.
    float fade = spriteDepthFade(spriteDistance - spriteSize * 0.5, spriteSize);
    fragColour = vec4(spriteColour.rgb * (0.6 + 0.4 * shape), paint * spriteColour.a * fade);
}
