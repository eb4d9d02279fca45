#version 330 core
// Glowing shells drawn after the lights (the virus shells).
uniform mat4 ModelViewMatrix;
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;

in vec3 POSITION;
in vec3 NORMAL;

out vec3 viewNormal;
out vec3 viewPosition;
out vec3 objectNormal;

void main()
{
    viewNormal = NormalMatrix * NORMAL;
    viewPosition = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
    objectNormal = NORMAL;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
