#version 330 core
// Capture for the pin screen: every covered pixel records the surface position in the pin grid's
// own space (TextureMatrix carries world positions there), alpha 1 marking coverage.
uniform mat4 ModelViewProjectionMatrix;
uniform mat4 WorldMatrix;
uniform mat4 TextureMatrix;


in vec3 POSITION;

out vec3 gridPosition;

void main()
{
    vec3 p = POSITION;
    gridPosition = (TextureMatrix * WorldMatrix * vec4(p, 1.0)).xyz;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
