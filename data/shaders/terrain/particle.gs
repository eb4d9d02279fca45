#version 330 core
// Each trail record becomes SPARKS camera-facing sparks scattered around it within its share of the
// trail ("vScatter", half the spacing of the records), each a quad on XAxis and YAxis. Sparks that
// cover one another come fewer ("vSparks"), and every quad ends where its light falls under half an
// 8-bit step ("vCut", a share of its half size).
#define SPRITE_GEOMETRY
#include <include/sprite.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 16) out;

uniform mat4 ProjectionMatrix;
uniform vec3 XAxis;
uniform vec3 YAxis;

in vec3 vCentre[];
in float vHalfSize[];
in float vScatter[];
in float vSeed[];
in float vWide[];
in float vSparks[];
in float vCut[];
in vec4 vColour[];

out vec2 spriteCoord;
flat out vec4 spriteColour;
flat out float spriteDistance;
flat out float spriteSize;
flat out float spriteWide;

const int SPARKS = 4;

float hash(float x)
{
    return fract(sin(x * 12.9898) * 43758.5453);
}

vec3 sparkCentre;

void setSpriteOutputs(vec2 corner)
{
    spriteCoord = corner * (0.5 * vCut[0]) + 0.5;
    spriteColour = vColour[0];
    spriteDistance = -sparkCentre.z;
    spriteSize = vHalfSize[0];
    spriteWide = vWide[0];
}

void main()
{
    int sparks = int(vSparks[0] + 0.5);
    for (int k = 0; k < SPARKS; ++k) {
        if (k >= sparks)
            break;
        float s = vSeed[0] * 17.0 + float(k) * 3.1;
        vec3 offset = vec3(hash(s), hash(s + 1.3), hash(s + 2.7)) * 2.0 - 1.0;
        sparkCentre = vCentre[0] + offset * vScatter[0];
        emitSprite(sparkCentre, vHalfSize[0] * vCut[0], XAxis, YAxis, ProjectionMatrix);
    }
}
