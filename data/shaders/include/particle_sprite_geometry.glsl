// Geometry stage shared by the particle programs: each particle point, already carried into view
// space by its vertex stage (vCentre, vHalfSize, vColour), becomes a sprite on XAxis and YAxis.
#define SPRITE_GEOMETRY
#include <include/sprite.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform mat4 ProjectionMatrix;
uniform vec3 XAxis;
uniform vec3 YAxis;

in vec3 vCentre[];
in float vHalfSize[];
in vec4 vColour[];

out vec2 spriteCoord;
flat out vec4 spriteColour;
flat out float spriteDistance;
flat out float spriteSize;

void setSpriteOutputs(vec2 corner)
{
    spriteCoord = corner * 0.5 + 0.5;
    spriteColour = vColour[0];
    spriteDistance = -vCentre[0].z;
    spriteSize = vHalfSize[0];
}

void main()
{
    emitSprite(vCentre[0], vHalfSize[0], XAxis, YAxis, ProjectionMatrix);
}
