#version 330 core
// Glowing shells drawn additively into the lit image after the lights (the viruses' outer shells in
// every part that shows viruses). See gradient.fs for the uniforms the caller sets. The shell's
// object-space normal is passed on so that the lattice pattern turns with the shell.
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
