// Fragment stage shared by the particle programs: the "particle" sprite texture tinted by the
// particle's colour, faded where it meets the scene.
#define SPRITE_FRAGMENT
#include <include/sprite.glsl>

uniform sampler2D particle;

in vec2 spriteCoord;
flat in vec4 spriteColour;
flat in float spriteDistance;
flat in float spriteSize;

out vec4 fragColour;

void main()
{
    vec4 sprite = texture(particle, spriteCoord);
    float fade = spriteDepthFade(spriteDistance, spriteSize);
    fragColour = vec4(spriteColour.rgb * sprite.rgb * spriteColour.a * fade, sprite.a * fade);
}
