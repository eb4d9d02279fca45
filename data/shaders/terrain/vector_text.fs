#version 330 core
// The text's strokes into the G-buffer in "color", edged with "outline_color".
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/font.glsl>

uniform sampler2D font;
uniform vec4 color;
uniform vec4 glow_color;
uniform vec4 outline_color;

in vec3 viewNormal;
in vec2 texCoord;

void main()
{
    float coverage = fontCoverage(texture(font, texCoord));
    if (coverage < 0.25)
        discard;
    vec3 albedo = mix(outline_color.rgb, color.rgb, smoothstep(0.25, 0.6, coverage));
    vec3 n = gl_FrontFacing ? viewNormal : -viewNormal;
    gbufferStore(albedo, 0.5, n);
}
