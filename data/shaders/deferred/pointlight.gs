#version 330 core
// The light point becomes the screen outline of the sphere its range reaches (emitSphereOutline); a
// light too faint to change a pixel becomes nothing.
#include <include/light_volume.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 32) out;

uniform float projCoeffs[5];

in vec3 vPosition[];
in vec3 vParams[];
in vec3 vColour[];

flat out vec3 lightPosition;
flat out float lightInvRange2;
flat out vec3 lightColour;

void setLightOutputs()
{
    lightPosition = vPosition[0];
    lightInvRange2 = lightInverseRange2(vParams[0].x);
    lightColour = vColour[0];
}

void main()
{
    if (lightAddsNothing(vColour[0]))
        return;
    emitSphereOutline(vPosition[0], vParams[0].x, projCoeffs);
}
