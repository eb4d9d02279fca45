#version 330 core
// A cloud particle's core square: the small glowing core of the "particle" sprite, which the
// particle's own box does not hide but anything further in front does, and the particle's light on
// the surface the G-buffer holds under the pixel (the wall behind it, the neighbouring boxes), fading
// to nothing at its reach and only on surfaces that face it, both added in one. Outside the square
// "intro/cloud_light" adds the light.
#include <include/gbuffer.glsl>
#include <include/lighting.glsl>
#include <include/cloud_light.glsl>

uniform sampler2D particle;
uniform sampler2D normal_depth;
uniform vec2 viewport;
uniform float projCoeffs[5];

// Where the pixel lies on the view plane through the particle, from its centre.
in vec2 spriteOffset;
flat in vec3 lightCentre;
flat in float lightReach;
flat in float lightSize;
flat in vec4 lightColour;

out vec4 fragColour;

// What one particle's core adds.
const float CORE_SHARE = 0.05;

void main()
{
    vec2 coreCoord = spriteOffset / (lightSize * CORE) * 0.5 + 0.5;
    bool inCore = all(greaterThanEqual(coreCoord, vec2(0.0))) && all(lessThanEqual(coreCoord, vec2(1.0)));
    if (!inCore)
        discard;

    vec4 nd = texelFetch(normal_depth, ivec2(gl_FragCoord.xy), 0);
    float sceneDistance = 1e6;
    float lit = 0.0;
    if (nd.w < GBUFFER_FAR_DEPTH) {
        vec3 p = gbufferViewPosition(gl_FragCoord.xy * viewport, nd.w, projCoeffs);
        sceneDistance = -p.z;
        vec3 toLight = lightCentre - p;
        float d = length(toLight);
        if (d < lightReach) {
            // A little wrap so that surfaces edge-on to the particle still catch some light.
            float facing = clamp((dot(nd.xyz, toLight / max(d, 1e-4)) + 0.15) / 1.15, 0.0, 1.0);
            lit = rangeAttenuation(d, lightReach) * facing;
        }
    }

    vec3 colour = lightColour.rgb * lightColour.a;
    // Hidden only by surfaces in front of the particle's own box.
    float inFront = (-lightCentre.z - lightSize * 1.3) - sceneDistance;
    float core = texture(particle, coreCoord).a * clamp(1.0 - inFront / max(lightSize, 1e-4), 0.0, 1.0);

    // Some 2000 of these overlap along the cloud: each adds only a little.
    vec3 light = colour * (lit * LIGHT_SHARE + core * CORE_SHARE);
    fragColour = vec4(light, 0.0);
}
