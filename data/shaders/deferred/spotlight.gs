#version 330 core
// The light point becomes the screen rectangle of its cone's sector of the sphere its range reaches;
// the cone inside it is cut out per pixel.
#include <include/light_volume.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform float projCoeffs[5];

in vec3 vPosition[];
in vec3 vParams[];
in vec3 vColour[];
in vec3 vAxis[];

flat out vec3 lightPosition;
flat out vec3 lightParams;
flat out vec3 lightColour;
flat out vec3 lightAxis;

void setLightOutputs()
{
    lightPosition = vPosition[0];
    lightParams = vParams[0];
    lightColour = vColour[0];
    lightAxis = normalize(vAxis[0]);
}

void main()
{
    emitRect(coneScreenRect(vPosition[0], normalize(vAxis[0]), vParams[0].x, vParams[0].z, projCoeffs));
}
