#version 330 core
// The visible glow of a point or cube light: a sprite at the light whose size follows its range.
#define SPRITE_GEOMETRY
#include <include/sprite.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform mat4 ProjectionMatrix;
uniform vec3 XAxis;
uniform vec3 YAxis;
uniform float radiusScale;

in vec3 vPosition[];
in vec3 vParams[];
in vec3 vColour[];

out vec2 spriteCoord;
flat out vec3 spriteColour;
flat out float spriteDistance;
flat out float spriteSize;

void setSpriteOutputs(vec2 corner)
{
    spriteCoord = corner * 0.5 + 0.5;
    spriteColour = vColour[0];
    spriteDistance = -vPosition[0].z;
    spriteSize = vParams[0].x * radiusScale;
}

void main()
{
    emitSprite(vPosition[0], vParams[0].x * radiusScale, XAxis, YAxis, ProjectionMatrix);
}
