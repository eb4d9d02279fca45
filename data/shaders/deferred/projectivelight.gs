#version 330 core
// The light point becomes the screen outline of where its image falls within its range and cone
// (projectorSectorOutline; the projector looks down -axis, see
// the fragment stage); the rest is cut out per pixel. Each corner carries the view ray through it
// carried by TextureMatrix (projectorRay: the projected x, y and w of the ray, without the matrix's
// translation); the ray is linear across the screen, so the fragment stage gets it interpolated
// instead of multiplying every pixel's position by the matrix. A light too faint to change a pixel
// becomes nothing.
#define LIGHT_CORNER_OUTPUTS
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
noperspective out vec3 projectorRay;

void setLightOutputs()
{
    lightPosition = vPosition[0];
    lightCone = vec3(vParams[0].x, coneInverseEdge(vParams[0].x, vParams[0].y), lightInverseRange2(vParams[0].z));
    lightColour = vColour[0];
    lightAxis = normalize(vAxis[0]);
}

void setCornerOutputs(vec2 ndc)
{
    vec3 ray = vec3(ndc.x * projCoeffs[0], ndc.y * projCoeffs[1], projCoeffs[2]);
    projectorRay = (TextureMatrix * vec4(ray, 0.0)).xyw;
}

void main()
{
    if (lightAddsNothing(vColour[0]))
        return;
    projectorSectorOutline(vPosition[0], TextureMatrix, -normalize(vAxis[0]), vParams[0].x, vParams[0].z, projCoeffs);
    emitOutlineCorners();
}
