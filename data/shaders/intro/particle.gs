#version 330 core
// Each particle's core square, a little enlarged so that the pixels on its edge are surely drawn,
// untested: the core shows over anything behind it. The fragment stage keeps the pixels of the
// exact square; the particle's light everywhere else is "intro/cloud_light"'s.
#include <include/cloud_light.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform mat4 ProjectionMatrix;
uniform vec3 XAxis;
uniform vec3 YAxis;

in vec3 vCentre[];
in float vReach[];
in float vSize[];
in vec4 vColour[];

out vec2 spriteOffset;
flat out vec3 lightCentre;
flat out float lightReach;
flat out float lightSize;
flat out vec4 lightColour;


void main()
{
    vec3 centre = vCentre[0];
    if (vColour[0].a <= 0.0 || centre.z >= -1e-3)
        return;
    float span = vSize[0] * CORE * 1.02;
    const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        vec2 offset = corners[i] * span;
        spriteOffset = offset;
        lightCentre = centre;
        lightReach = vReach[0];
        lightSize = vSize[0];
        lightColour = vColour[0];
        gl_Position = ProjectionMatrix * vec4(centre + XAxis * offset.x + YAxis * offset.y, 1.0);
        // Past the far plane the square would be clipped away: it stays on it, behind everything.
        gl_Position.z = min(gl_Position.z, gl_Position.w);
        EmitVertex();
    }
    EndPrimitive();
}
