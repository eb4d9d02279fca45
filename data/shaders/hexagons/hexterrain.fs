#version 330 core
// The tiles' surface: the bronze hex plate picture, darker on the plate's edges. As the crest passes,
// the plate's rim and centre take on the virus light's colour (the lights then make them shine) and
// the face turns glossy.
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>

uniform sampler2D diffuse;

in vec3 viewNormal;
in vec2 texCoord;
in float glow;
in float face;

const vec3 LIGHT_COLOUR = vec3(0.8, 0.9, 1.0);

// 0 at the centre of the hexagon (corners on +-x), 1 on its edge.
float hexDistance(vec2 uv)
{
    vec2 p = abs(uv * 2.0 - 1.0);
    return max(p.y, 0.8660254 * p.x + 0.5 * p.y) / 0.8660254;
}

void main()
{
    vec3 n = gl_FrontFacing ? viewNormal : -viewNormal;
    vec3 base = texture(diffuse, texCoord).rgb;
    float d = hexDistance(texCoord);
    float rim = smoothstep(0.72, 0.8, d) * (1.0 - smoothstep(0.9, 0.97, d));
    float core = 1.0 - smoothstep(0.22, 0.3, d);
    float pattern = face * (0.45 + 0.55 * max(rim, core)) + (1.0 - face) * 0.35;
    vec3 albedo = base * mix(0.35, 0.8, face) + LIGHT_COLOUR * glow * pattern * 1.4;
    gbufferStore(albedo, 0.3 + 0.5 * glow * face, n);
}
