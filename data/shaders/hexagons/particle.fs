#version 330 core
// The specks' sprite: the "particle" texture tinted by the speck's colour, added to the lit image.
// A speck behind a prism fades out over its own size; where the G-buffer holds no surface (the sky)
// nothing hides it.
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
    float sceneDepth = texelFetch(normal_depth, ivec2(gl_FragCoord.xy), 0).w;
    float fade = sceneDepth >= GBUFFER_FAR_DEPTH ? 1.0 : spriteDepthFade(spriteDistance, spriteSize);
    // A hot core on top of the soft disc.
    float core = sprite.a * sprite.a;
    vec3 light = spriteColour.rgb * (sprite.rgb + core) * spriteColour.a * fade;
    fragColour = vec4(light, sprite.a * fade);
}
