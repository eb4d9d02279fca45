#version 330 core
// A splat lies on the wall: the quad is spanned on the world's X and Y axes as the part hands them
// in view space (XAxis, YAxis), turned by the launch phase so no two splats look alike.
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
flat out float spriteTurn;

float turn;

void setSpriteOutputs(vec2 corner)
{
    spriteCoord = corner * 0.5 + 0.5;
    spriteColour = vColour[0];
    spriteDistance = -vCentre[0].z;
    spriteSize = vHalfSize[0];
    spriteTurn = turn;
}

void main()
{
    turn = float(gl_PrimitiveIDIn) * 2.39996;
    emitSprite(vCentre[0], vHalfSize[0], XAxis, YAxis, ProjectionMatrix);
}
