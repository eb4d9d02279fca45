#version 330 core
// Ambient and directional light reach every pixel: each light point becomes the whole screen.
#include <include/light_volume.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec3 vPosition[];
in vec3 vColour[];

flat out vec3 lightDirection;
flat out vec3 lightColour;

void setLightOutputs()
{
    lightDirection = vPosition[0];
    lightColour = vColour[0];
}

void main()
{
    emitRect(FULL_SCREEN);
}
