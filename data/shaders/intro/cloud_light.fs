#version 330 core
// The cloud's light on the surface under the pixel: the sum of what each light of the pixel's tile
// adds, fading to nothing at its reach and only on surfaces that face it. The lit image is 8 bits
// per channel and each light used to be blended into it on its own, so each light's share is
// rounded to a whole step before it is added: a share under half a step adds nothing, and the sum
// is the picture those separate additions made. Inside a light's core square the core draw
// ("intro/particle") adds the light together with its core, so this pass leaves that light out there.
//
// "light_list": the tiles' light numbers, four to a texel. "light_data": one texel per light, its
// view-space centre and 1 / reach^2. Light n is the cloud's particle n: its colour comes from its
// phase n / 2048, its core square's half side is CORE / LIGHT_REACH of its reach. A software
// renderer loads a texel per pixel, so each light is one texel and the rest is worked out here.
#include <include/gbuffer.glsl>
#include <include/cloud_light.glsl>

uniform samplerBuffer light_list;
uniform samplerBuffer light_data;
uniform sampler2D normal_depth;
uniform vec2 viewport;
uniform float projCoeffs[5];
uniform float intensity;

flat in int firstTexel;
flat in int texelCount;

out vec4 fragColour;

void main()
{
    vec4 nd = texelFetch(normal_depth, ivec2(gl_FragCoord.xy), 0);
    if (nd.w >= GBUFFER_FAR_DEPTH)
        discard;
    vec3 p = gbufferViewPosition(gl_FragCoord.xy * viewport, nd.w, projCoeffs);
    // The pixel's ray at unit distance: where it crosses a light's view plane, for the core test.
    vec2 ray = p.xy / -p.z;

    float strength = max(intensity, 0.0) * LIGHT_SHARE * 255.0;
    const float CORE_SQUARED = (CORE / LIGHT_REACH) * (CORE / LIGHT_REACH);
    vec3 steps = vec3(0.0);
    for (int t = 0; t < texelCount; ++t) {
        vec4 numbers = texelFetch(light_list, firstTexel + t);
        for (int k = 0; k < 4; ++k) {
            // Without branches: the lanes of a block of pixels run every light anyway. A light
            // beyond its reach or with its core over the pixel adds zero; a share under half a step
            // rounds to zero.
            float n = numbers[k];
            vec4 light = texelFetch(light_data, int(n));
            vec3 toLight = light.xyz - p;
            float d2 = dot(toLight, toLight);
            // rangeAttenuation: (1 - (d / reach)^2)^2 within the reach.
            float fade = max(1.0 - d2 * light.w, 0.0);
            vec2 offset = ray * -light.z - light.xy;
            float core = max(offset.x * offset.x, offset.y * offset.y) * light.w;
            float outsideCore = core > CORE_SQUARED ? 1.0 : 0.0;
            // A little wrap so that surfaces edge-on to the light still catch some of it.
            float facing = clamp((dot(nd.xyz, toLight) * inversesqrt(max(d2, 1e-8)) + 0.15) / 1.15, 0.0, 1.0);
            vec3 colour = cloudLightColour(n / 2048.0);
            steps += floor(colour * (fade * fade * facing * outsideCore * strength) + 0.5);
        }
    }
    if (max(steps.r, max(steps.g, steps.b)) <= 0.0)
        discard;
    fragColour = vec4(min(steps, vec3(255.0)) / 255.0, 0.0);
}
