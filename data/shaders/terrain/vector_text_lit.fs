#version 330 core
// The words glowing, added into the lit image after the lights: the stroke shines in "color", the
// halo around it in "glow_color", and the stroke's edge carries a trace of "outline_color". Hidden
// where the G-buffer holds geometry in front of the word, and, as in the G-buffer pass, on the face
// seen from behind.
#include <include/gbuffer.glsl>
#include <include/font.glsl>

uniform sampler2D font;
uniform sampler2D normal_depth;
uniform vec4 color;
uniform vec4 glow_color;
uniform vec4 outline_color;
uniform vec2 viewport;
uniform float projCoeffs[5];

in vec2 texCoord;

out vec4 fragColour;

const float STROKE_GAIN = 0.45;
const float HALO_GAIN = 0.55;
const float OUTLINE_GAIN = 0.25;
// Depth slack (view units) so the word does not hide behind its own G-buffer surface.
const float DEPTH_SLACK = 0.05;

void main()
{
    if (!gl_FrontFacing)
        discard;
    float scene = gbufferLinearDepth(texelFetch(normal_depth, ivec2(gl_FragCoord.xy), 0).w, projCoeffs);
    float self = gbufferLinearDepth(gl_FragCoord.z, projCoeffs);
    if (self > scene + DEPTH_SLACK)
        discard;
    vec4 texel = texture(font, texCoord);
    float stroke = fontStroke(texel);
    float halo = fontHalo(texel);
    float edge = stroke * (1.0 - stroke) * 4.0;
    vec3 light = color.rgb * stroke * STROKE_GAIN + glow_color.rgb * texel.rgb * halo * HALO_GAIN
               + outline_color.rgb * edge * OUTLINE_GAIN;
    fragColour = vec4(light * color.a, 0.0);
}
