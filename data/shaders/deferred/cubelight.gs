#version 330 core
// The light point becomes the screen rectangle of the sphere its range reaches, placed at the depth of
// the back of that sphere, at most the far plane: a rectangle at the sphere's front would be clipped
// away whole when the eye stands inside the sphere.
#include <include/light_volume.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform float projCoeffs[5];

in vec3 vPosition[];
in vec3 vParams[];
in vec3 vColour[];

flat out vec3 lightPosition;
flat out float lightRange;
flat out vec3 lightColour;

void setLightOutputs()
{
    lightPosition = vPosition[0];
    lightRange = vParams[0].x;
    lightColour = vColour[0];
}

// Normalised device depth a little beyond the back of the sphere (view-space centre c, radius r),
// at most the far plane.
float sphereBackDepth(vec3 c, float r, float pc[5])
{
    float back = (-c.z + r) * 1.001 + 1e-3;
    if (back >= gbufferFarPlane(pc))
        return 1.0;
    return min(gbufferWindowDepth(back, pc) * 2.0 - 1.0 + 1e-5, 1.0);
}

void main()
{
    vec4 rect = sphereScreenRect(vPosition[0], vParams[0].x, projCoeffs);
    if (rect.x >= rect.z || rect.y >= rect.w)
        return;
    float z = sphereBackDepth(vPosition[0], vParams[0].x, projCoeffs);
    setLightOutputs();
    gl_Position = vec4(rect.x, rect.y, z, 1.0);
    EmitVertex();
    setLightOutputs();
    gl_Position = vec4(rect.z, rect.y, z, 1.0);
    EmitVertex();
    setLightOutputs();
    gl_Position = vec4(rect.x, rect.w, z, 1.0);
    EmitVertex();
    setLightOutputs();
    gl_Position = vec4(rect.z, rect.w, z, 1.0);
    EmitVertex();
    EndPrimitive();
}
