#version 330 core
// The spikes' surface: blued steel, darkening towards the foot where it meets the ground, and a tip
// that flares gold on every beat.
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>

uniform sampler2D diffuse;

in vec3 viewNormal;
in vec2 texCoord;
in float along;
in float thrust;

const vec3 STEEL = vec3(0.32, 0.36, 0.44);
const vec3 TIP = vec3(1.0, 0.62, 0.28);

void main()
{
    vec3 n = gl_FrontFacing ? viewNormal : -viewNormal;
    vec3 tint = texture(diffuse, texCoord).rgb;
    float tip = smoothstep(0.55, 0.95, along);
    vec3 albedo = STEEL * tint * mix(0.35, 1.0, along) + TIP * tip * (0.35 + 0.65 * thrust);
    gbufferStore(albedo, 0.6 + 0.3 * tip, n);
}
