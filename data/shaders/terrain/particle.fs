#version 330 core
// A spark: the "particle" sprite's falloff (its alpha) shapes a tinted halo around a white-hot core;
// the result is light, added to the lit image, and faded where the spark meets the scene. A streak
// is the same spark drawn along a straight part: the falloff is taken from the nearest point of it.
#define SPRITE_FRAGMENT
#include <include/sprite.glsl>

uniform sampler2D particle;

in vec2 spriteCoord;
flat in vec4 spriteColour;
flat in float spriteDistance;
flat in float spriteSize;
flat in float spriteWide;  // 0: the near spark's tight halo, 1: a far spark's wide one
flat in float spriteStretch;  // length of the straight part, in half sizes

out vec4 fragColour;

void main()
{
    vec2 local = vec2(spriteCoord.x - clamp(spriteCoord.x, 0.0, spriteStretch), spriteCoord.y);
    float shape = texture(particle, local * 0.5 + 0.5).a;
    float fade = spriteDepthFade(spriteDistance, spriteSize);
    float tight = shape * shape;
    float halo = mix(tight, shape, spriteWide);
    float core = tight * tight;
    vec3 light = (spriteColour.rgb * halo + vec3(0.6) * core) * spriteColour.a * fade;
    fragColour = vec4(light, halo * fade);
}
