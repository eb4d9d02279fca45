#version 330 core
// Capture for the pin screen: every covered pixel records the surface position in the pin grid's
// own space (TextureMatrix carries world positions there), alpha 1 marking coverage.
uniform mat4 ModelViewProjectionMatrix;
uniform mat4 WorldMatrix;
uniform mat4 TextureMatrix;
uniform vec4 vortex_params;
uniform float extrudeScale;

in vec3 POSITION;

out vec3 gridPosition;

// Twist about the Y axis: vortex_params.x hundredths of a radian per unit of height, plus a phase.
vec3 vortex(vec3 p)
{
    float a = p.y * vortex_params.x * 0.01 + vortex_params.z * 0.01;
    float c = cos(a);
    float s = sin(a);
    return vec3(c * p.x - s * p.z, p.y, s * p.x + c * p.z);
}

void main()
{
    vec3 p = vortex(POSITION) * (1.0 + 0.1 * extrudeScale);
    gridPosition = (TextureMatrix * WorldMatrix * vec4(p, 1.0)).xyz;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
