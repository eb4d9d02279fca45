#version 330 core
// The growing traces on the wall. The ribbon exists up to "extrude_time" along the path (v counts
// path units); its head is the brightest part, and "gradient_time" runs bands of the "gradient"
// noise along it, so the traces seem to carry a current. The G-buffer holds no emission: the traces
// are a pale, glossy material that the lights make glow.
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/material.glsl>

uniform float extrude_time;
uniform float gradient_time;
uniform sampler2D gradient;
uniform sampler2D diffuse;
uniform sampler2D specular;

in vec3 viewNormal;
in vec2 texCoord;

void main()
{
    float behindHead = extrude_time - texCoord.y;
    if (behindHead < 0.0)
        discard;
    float band = texture(gradient, vec2(texCoord.x * 0.25, texCoord.y * 0.08 - gradient_time * 0.25)).r;
    band = smoothstep(0.45, 0.75, band);
    float head = exp(-behindHead * 1.5);
    // Edges of the ribbon darker, like an inlaid wire.
    float across = 1.0 - abs(texCoord.x * 2.0 - 1.0);
    float glow = clamp(0.35 + 0.45 * band + 0.6 * head, 0.0, 1.0) * (0.55 + 0.45 * across);
    vec3 albedo = texture(diffuse, texCoord).rgb + vec3(0.78, 0.88, 1.0) * glow;
    gbufferStore(albedo, specularIntensity(texture(specular, texCoord)) + 0.4 + 0.6 * head, viewNormal);
}
