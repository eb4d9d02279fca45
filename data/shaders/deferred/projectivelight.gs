#version 330 core
// The light point becomes the screen outline of where its image falls within its range and cone
// (emitProjectorSector; the projector looks down -axis, see the fragment stage); the rest is cut out
// per pixel. A light too faint to change a pixel becomes nothing.
#include <include/light_volume.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 32) out;

uniform float projCoeffs[5];
uniform mat4 TextureMatrix;

in vec3 vPosition[];
in vec3 vParams[];
in vec3 vColour[];
in vec3 vAxis[];

flat out vec3 lightPosition;
flat out vec3 lightCone;
flat out vec3 lightColour;
flat out vec3 lightAxis;

void setLightOutputs()
{
    lightPosition = vPosition[0];
    lightCone = vec3(vParams[0].x, coneInverseEdge(vParams[0].x, vParams[0].y), lightInverseRange2(vParams[0].z));
    lightColour = vColour[0];
    lightAxis = normalize(vAxis[0]);
}

void main()
{
    if (lightAddsNothing(vColour[0]))
        return;
    emitProjectorSector(vPosition[0], TextureMatrix, -normalize(vAxis[0]), vParams[0].x, vParams[0].z, projCoeffs);
}
