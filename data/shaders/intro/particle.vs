#version 330 core
// The intro's particle cloud as small lights. Record: POSITION = world position, TANGENT = (size,
// 1, index / 2048). The light reaches LIGHT_REACH times the particle's size; its colour runs from
// the virus light's blue-white to a warm gold along the cloud, gold only on a few particles.
//
// The lit image is 8 bits per channel and each particle adds to it on its own, so a particle's
// light is stored only where it adds at least half a step; further out it rounds away to nothing.
// vVisible is the radius of the sphere beyond which its light falls below half a step.
uniform mat4 ModelViewMatrix;
uniform float intensity;

in vec3 POSITION;
in vec3 TANGENT;

out vec3 vCentre;
out float vReach;
out float vSize;
out float vVisible;
out vec4 vColour;

const float LIGHT_REACH = 16.0;
// Shared with particle.fs.
const float LIGHT_SHARE = 0.008;
// Just under half of one 8-bit step: what rounds away when added to the lit image.
const float HALF_STEP = 0.49 / 255.0;

void main()
{
    vCentre = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
    vSize = TANGENT.x;
    vReach = TANGENT.x * LIGHT_REACH;
    // Every 32nd particle glints gold; the rest share the cold light with a slight drift of hue.
    float gold = fract(TANGENT.z * 64.0) < 0.03 ? 1.0 : 0.0;
    vec3 cold = mix(vec3(0.7, 0.85, 1.0), vec3(0.85, 0.92, 1.0), fract(TANGENT.z * 7.0));
    vColour = vec4(mix(cold, vec3(1.0, 0.74, 0.36), gold), max(intensity, 0.0));

    // The light at distance x * reach is peak * (1 - x^2)^2; it stays under half a step beyond
    // x = sqrt(1 - sqrt(HALF_STEP / peak)).
    float peak = max(vColour.r, max(vColour.g, vColour.b)) * vColour.a * LIGHT_SHARE;
    float floorShare = HALF_STEP / max(peak, 1e-8);
    float visible = floorShare < 1.0 ? sqrt(1.0 - sqrt(floorShare)) : 0.0;
    vVisible = vReach * visible;
    gl_Position = vec4(vCentre, 1.0);
}
