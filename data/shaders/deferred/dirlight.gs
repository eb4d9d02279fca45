#version 330 core
// Directional light reaches every pixel: each light point becomes the whole screen, or nothing when
// it is too faint to change a pixel.
#include <include/light_volume.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec3 vPosition[];
in vec3 vColour[];

flat out vec3 lightDirection;
flat out vec3 lightColour;

void setLightOutputs()
{
    lightDirection = -normalize(vPosition[0]);
    lightColour = vColour[0];
}

void main()
{
    if (lightAddsNothing(vColour[0]))
        return;
    emitRect(FULL_SCREEN);
}
