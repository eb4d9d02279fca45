#version 330 core
// A linear light is the segment from its position to its end point; the light reaches the capsule
// of its radius around it, bounded here by the sphere through the capsule's ends.
#include <include/light_volume.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform float projCoeffs[5];

in vec3 vPosition[];
in vec3 vParams[];
in vec3 vColour[];
in vec3 vAxis[];

flat out vec3 segmentStart;
flat out vec3 segmentEnd;
flat out float lightRadius;
flat out vec3 lightColour;

void setLightOutputs()
{
    segmentStart = vPosition[0];
    segmentEnd = vAxis[0];
    lightRadius = vParams[0].y;
    lightColour = vColour[0];
}

void main()
{
    vec3 centre = (vPosition[0] + vAxis[0]) * 0.5;
    float reach = distance(vPosition[0], vAxis[0]) * 0.5 + vParams[0].y;
    emitRect(sphereScreenRect(centre, reach, projCoeffs));
}
