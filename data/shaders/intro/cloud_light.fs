#version 330 core
// The cloud's light on the surface under the pixel: the sum of what each of the square's lights
// adds, fading to nothing at its reach and only on surfaces that face it. The lit image is 8 bits
// per channel and each light used to be blended into it on its own, so each light's share is
// rounded to a whole step before it is added: a share under half a step adds nothing, and the sum
// (the squares of a tile blended over each other) is the picture those separate additions made.
// Inside a light's core square the core draw ("intro/particle") adds the light together with its
// core, so this pass leaves that light out there.
//
// "lights": the view-space centre and 1 / reach^2 of each of the square's lights; "numbers": their
// numbers. Light n is the cloud's particle n: its colour comes from its phase n / 2048, its core
// square's half side is CORE / LIGHT_REACH of its reach.
#include <include/gbuffer.glsl>
#include <include/cloud_light.glsl>

uniform sampler2D normal_depth;
uniform vec2 viewport;
uniform float projCoeffs[5];
uniform float intensity;

flat in vec4 lights[24];
flat in vec4 numbers[6];

out vec4 fragColour;

// The steps light n adds at view-space point p with unit normal `normal`; ray is p at unit distance
// in front of the eye, where it crosses the light's view plane for the core test. Without branches:
// the lanes of a block of pixels run every light anyway. A light beyond its reach or with its core
// over the pixel adds zero; a share under half a step rounds to zero.
vec3 lightSteps(vec4 light, float n, vec3 p, vec2 ray, vec3 normal, float strength)
{
    const float CORE_SQUARED = (CORE / LIGHT_REACH) * (CORE / LIGHT_REACH);
    vec3 toLight = light.xyz - p;
    float d2 = dot(toLight, toLight);
    // rangeAttenuation: (1 - (d / reach)^2)^2 within the reach.
    float fade = max(1.0 - d2 * light.w, 0.0);
    vec2 offset = ray * -light.z - light.xy;
    float core = max(offset.x * offset.x, offset.y * offset.y) * light.w;
    float outsideCore = core > CORE_SQUARED ? 1.0 : 0.0;
    // A little wrap so that surfaces edge-on to the light still catch some of it.
    float facing = clamp((dot(normal, toLight) * inversesqrt(max(d2, 1e-8)) + 0.15) / 1.15, 0.0, 1.0);
    vec3 colour = cloudLightColour(n / 2048.0);
    return floor(colour * (fade * fade * facing * outsideCore * strength) + 0.5);
}

// Written out rather than looped, so that every input is read at a fixed place: a software renderer
// would copy the inputs to memory for a loop that indexes them.
#define LIGHT(i) steps += lightSteps(lights[i], numbers[(i) / 4][(i) % 4], p, ray, nd.xyz, strength);
#define FOUR_LIGHTS(t) LIGHT(t * 4) LIGHT(t * 4 + 1) LIGHT(t * 4 + 2) LIGHT(t * 4 + 3)

void main()
{
    vec4 nd = texelFetch(normal_depth, ivec2(gl_FragCoord.xy), 0);
    if (nd.w >= GBUFFER_FAR_DEPTH)
        discard;
    vec3 p = gbufferViewPosition(gl_FragCoord.xy * viewport, nd.w, projCoeffs);
    vec2 ray = p.xy / -p.z;
    float strength = max(intensity, 0.0) * LIGHT_SHARE * 255.0;
    vec3 steps = vec3(0.0);
    FOUR_LIGHTS(0) FOUR_LIGHTS(1) FOUR_LIGHTS(2) FOUR_LIGHTS(3) FOUR_LIGHTS(4) FOUR_LIGHTS(5)
    if (max(steps.r, max(steps.g, steps.b)) <= 0.0)
        discard;
    fragColour = vec4(min(steps, vec3(255.0)) / 255.0, 0.0);
}
