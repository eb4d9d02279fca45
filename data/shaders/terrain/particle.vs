#version 330 core
// Trails of light laid along a path. Record: POSITION = position, TANGENT = (size, beat at which
// the particle was laid, brightness); a particle shows from its beat on and fades with age.
uniform mat4 ModelViewMatrix;
uniform float time;

in vec3 POSITION;
in vec3 TANGENT;

out vec3 vCentre;
out float vHalfSize;
out vec4 vColour;

void main()
{
    float age = time - TANGENT.y;
    float visible = age >= 0.0 ? exp(-age * 0.125) : 0.0;
    vCentre = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
    vHalfSize = visible > 0.0 ? TANGENT.x : 0.0;
    vColour = vec4(0.8, 0.9, 1.0, TANGENT.z * 8.0 * visible);
    gl_Position = vec4(vCentre, 1.0);
}
