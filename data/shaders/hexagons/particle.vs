#version 330 core
// The finale's glowing specks. Record: POSITION = resting place, TANGENT = (size, phase, brightness);
// "time" runs at two per beat. Every speck drifts on its own slow loop around its resting place and
// bobs, so the cloud seems to breathe above the field; the far ones (the sky) only twinkle.
uniform mat4 ModelViewMatrix;
uniform float time;

in vec3 POSITION;
in vec3 TANGENT;

out vec3 vCentre;
out float vHalfSize;
out vec4 vColour;

// Low specks start just above the tallest prisms.
const float HOVER = 3.5;

void main()
{
    float phase = TANGENT.y;
    bool sky = dot(POSITION.xz, POSITION.xz) > 64.0 * 64.0 || POSITION.y > 16.0;
    float t = time * 0.125 + phase * 2.0;
    vec3 drift = sky ? vec3(0.0) : vec3(1.5 * sin(t), 0.6 * sin(t * 1.7 + phase), 1.5 * cos(t * 0.8));
    vec3 p = POSITION + drift + vec3(0.0, sky ? 0.0 : HOVER, 0.0);
    vCentre = (ModelViewMatrix * vec4(p, 1.0)).xyz;
    vHalfSize = TANGENT.x * (sky ? 1.5 : 0.5);
    float flicker = 0.7 + 0.3 * sin(time * 1.3 + phase * 5.0);
    // One speck in six burns gold, the others carry the blue-white of the lights.
    vec3 tint = fract(phase * 3.7) > 0.83 ? vec3(1.0, 0.72, 0.35) : vec3(0.8, 0.9, 1.0);
    vColour = vec4(tint, clamp(TANGENT.z, 0.0, 1.0) * flicker);
    gl_Position = vec4(vCentre, 1.0);
}
