#version 330 core
// The bells' capture for the pin screen: every vertex carries its distance along the capture
// camera's axis and its view-space normal to the fragment stage, which turns them into the pin
// screen's relief and normal (include/pincushion.glsl).
uniform mat4 ModelViewProjectionMatrix;
uniform mat4 ModelViewMatrix;
uniform mat3 NormalMatrix;

in vec3 POSITION;
in vec3 NORMAL;

out float axisDistance;
out vec3 viewNormal;
out vec2 frameCoord;

void main()
{
    vec4 p = vec4(POSITION, 1.0);
    axisDistance = -(ModelViewMatrix * p).z;
    viewNormal = NormalMatrix * NORMAL;
    gl_Position = ModelViewProjectionMatrix * p;
    frameCoord = gl_Position.xy / max(gl_Position.w, 1e-4);
}
