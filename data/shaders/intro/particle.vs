#version 330 core
// The intro's particle cloud as small lights. Record: POSITION = world position, TANGENT = (size,
// 1, index / 2048).
uniform mat4 ModelViewMatrix;
uniform float intensity;

in vec3 POSITION;
in vec3 TANGENT;

out vec3 vCentre;
out float vHalfSize;
out vec4 vColour;

void main()
{
    vCentre = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
    vHalfSize = TANGENT.x;
    vColour = vec4(mix(vec3(0.8, 0.9, 1.0), vec3(1.0, 0.75, 0.4), TANGENT.z), intensity);
    gl_Position = vec4(vCentre, 1.0);
}
