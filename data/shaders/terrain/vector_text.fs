#version 330 core
// The words' strokes into the G-buffer: "color" inside the stroke, a thin "outline_color" edge where
// the stroke meets its halo (so a word stays readable against lit ground), nothing beyond. The halo
// itself is left to "terrain/vector_text_lit", which adds it as light after the light passes.
// Every word has a face for each side, each facing away from the other: culling is off, so a face
// seen from behind is dropped here and the viewer always reads the word the right way round.
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/font.glsl>

uniform sampler2D font;
uniform vec4 color;
uniform vec4 glow_color;
uniform vec4 outline_color;

in vec3 viewNormal;
in vec2 texCoord;

// Halo alpha below which a texel is not part of the word's surface: about a fifth of a stroke width
// of edge around each stroke.
const float EDGE_ALPHA = 0.14;

void main()
{
    if (!gl_FrontFacing)
        discard;
    vec4 texel = texture(font, texCoord);
    float stroke = fontStroke(texel);
    if (stroke <= 0.0 && texel.a < EDGE_ALPHA)
        discard;
    vec3 albedo = mix(outline_color.rgb, color.rgb * 0.85, smoothstep(0.1, 0.6, stroke));
    gbufferStore(albedo, 0.3 * stroke, viewNormal);
}
