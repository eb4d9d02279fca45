#version 330 core
// The text glows in "glow_color" where it is not hidden behind other geometry.
#include <include/gbuffer.glsl>
#include <include/font.glsl>

uniform sampler2D font;
uniform sampler2D normal_depth;
uniform vec4 color;
uniform vec4 glow_color;
uniform vec4 outline_color;
uniform vec2 viewport;
uniform float projCoeffs[5];

in vec3 viewNormal;
in vec2 texCoord;

out vec4 fragColour;

void main()
{
    float sceneDepth = texelFetch(normal_depth, ivec2(gl_FragCoord.xy), 0).w;
    float scene = gbufferLinearDepth(sceneDepth, projCoeffs);
    float self = gbufferLinearDepth(gl_FragCoord.z, projCoeffs);
    if (self > scene + 0.05)
        discard;
    float coverage = fontCoverage(texture(font, texCoord));
    fragColour = vec4(glow_color.rgb * color.rgb * coverage * 0.5, 0.0);
}
