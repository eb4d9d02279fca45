#version 330 core
// The finale's glowing specks. Record: POSITION = position, TANGENT = (size, phase, brightness).
uniform mat4 ModelViewMatrix;
uniform float time;

in vec3 POSITION;
in vec3 TANGENT;

out vec3 vCentre;
out float vHalfSize;
out vec4 vColour;

void main()
{
    vec3 p = POSITION + vec3(0.0, 0.25 * sin(time * 0.5 + TANGENT.y), 0.0);
    vCentre = (ModelViewMatrix * vec4(p, 1.0)).xyz;
    vHalfSize = TANGENT.x;
    float flicker = 0.75 + 0.25 * sin(time + TANGENT.y * 3.0);
    vColour = vec4(0.8, 0.9, 1.0, clamp(TANGENT.z, 0.0, 1.0) * flicker);
    gl_Position = vec4(vCentre, 1.0);
}
