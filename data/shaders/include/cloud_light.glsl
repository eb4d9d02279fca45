// The Intro cloud's particle lights, shared by the core draw ("intro/particle") and the tiled light
// pass ("intro/cloud_light"), which the CPU (CloudLightPass) feeds from the same particle records
// with the same numbers.
//
// A particle's light reaches LIGHT_REACH times its size; its core square's half side is CORE times
// its size. Its colour depends only on its phase (particle index / 2048): the virus light's
// blue-white with a slight drift of hue, a warm gold on every 32nd particle.
#ifndef CLOUD_LIGHT_GLSL
#define CLOUD_LIGHT_GLSL

const float LIGHT_REACH = 16.0;
const float CORE = 2.2;
// What one particle's light adds on a surface it faces; some 2000 of them overlap along the cloud.
const float LIGHT_SHARE = 0.008;

vec3 cloudLightColour(float phase)
{
    float gold = fract(phase * 64.0) < 0.03 ? 1.0 : 0.0;
    vec3 cold = mix(vec3(0.7, 0.85, 1.0), vec3(0.85, 0.92, 1.0), fract(phase * 7.0));
    return mix(cold, vec3(1.0, 0.74, 0.36), gold);
}

#endif
