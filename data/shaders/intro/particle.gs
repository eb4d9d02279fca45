#version 330 core
// A square on the view plane around each particle, as large as the light's reach, so the fragment
// stage visits every pixel the light can touch.
#define SPRITE_GEOMETRY
#include <include/sprite.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform mat4 ProjectionMatrix;
uniform vec3 XAxis;
uniform vec3 YAxis;

in vec3 vCentre[];
in float vReach[];
in float vSize[];
in vec4 vColour[];

out vec2 spriteCoord;
flat out vec3 lightCentre;
flat out float lightReach;
flat out float lightSize;
flat out vec4 lightColour;

void setSpriteOutputs(vec2 corner)
{
    spriteCoord = corner;
    lightCentre = vCentre[0];
    lightReach = vReach[0];
    lightSize = vSize[0];
    lightColour = vColour[0];
}

void main()
{
    if (vColour[0].a <= 0.0)
        return;
    emitSprite(vCentre[0], vReach[0], XAxis, YAxis, ProjectionMatrix);
}
