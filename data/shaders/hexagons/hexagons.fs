#version 330 core
// The prisms' surface: the hex tile picture, with its glow map added to the albedo where the wave
// lifts a prism, so that the crest shines brighter under every light that reaches it. The sides darken
// towards the foot, where the neighbours shade them.
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>

uniform sampler2D diffuse;
uniform sampler2D lightmap;

in vec3 viewNormal;
in vec2 texCoord;
in float glow;
in float along;

void main()
{
    vec3 n = gl_FrontFacing ? viewNormal : -viewNormal;
    vec3 base = texture(diffuse, texCoord).rgb;
    vec3 lum = texture(lightmap, texCoord).rgb;
    float foot = mix(0.25, 1.0, clamp(along, 0.0, 1.0));
    vec3 albedo = base * foot + lum * (0.15 + 0.85 * glow);
    gbufferStore(albedo, 0.35 + 0.4 * glow, n);
}
