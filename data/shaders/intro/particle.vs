#version 330 core
// The cores of the intro's particle cloud, each with its particle's light where the core lies.
// Record: POSITION = world position, TANGENT = (size, 1, index / 2048). The light reaches
// LIGHT_REACH times the particle's size; its colour runs from the virus light's blue-white to a warm
// gold along the cloud, gold only on a few particles (the same light as "intro/cloud_light", whose
// lights the CPU makes from the same records).
uniform mat4 ModelViewMatrix;
uniform float intensity;

in vec3 POSITION;
in vec3 TANGENT;

out vec3 vCentre;
out float vReach;
out float vSize;
out vec4 vColour;

const float LIGHT_REACH = 16.0;

void main()
{
    vCentre = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
    vSize = TANGENT.x;
    vReach = TANGENT.x * LIGHT_REACH;
    // Every 32nd particle glints gold; the rest share the cold light with a slight drift of hue.
    float gold = fract(TANGENT.z * 64.0) < 0.03 ? 1.0 : 0.0;
    vec3 cold = mix(vec3(0.7, 0.85, 1.0), vec3(0.85, 0.92, 1.0), fract(TANGENT.z * 7.0));
    vColour = vec4(mix(cold, vec3(1.0, 0.74, 0.36), gold), max(intensity, 0.0));
    gl_Position = vec4(vCentre, 1.0);
}
