#version 330 core
// The light point becomes the screen rectangle of the sphere its range reaches, placed at the depth of
// the back of that sphere, at most the far plane: a rectangle at the sphere's front would be clipped
// away whole when the eye stands inside the sphere. Each corner carries the view ray through it
// turned into the light's local space (lightRay): the ray is linear across the screen, so the
// fragment stage gets it interpolated instead of multiplying every pixel's position by
// TextureMatrix. A light too faint to change a pixel becomes nothing.
#include <include/light_volume.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform float projCoeffs[5];
uniform mat4 TextureMatrix;

in vec3 vPosition[];
in vec3 vParams[];
in vec3 vColour[];

flat out vec3 lightPosition;
flat out float lightInvRange2;
flat out vec3 lightColour;
noperspective out vec3 lightRay;

void setLightOutputs()
{
    lightPosition = vPosition[0];
    lightInvRange2 = lightInverseRange2(vParams[0].x);
    lightColour = vColour[0];
}

// Normalised device depth a little beyond the back of the sphere (view-space centre c, radius r),
// at most the far plane.
float sphereBackDepth(vec3 c, float r, float pc[5])
{
    float back = (-c.z + r) * 1.001 + 1e-3;
    if (back >= gbufferFarPlane(pc))
        return 1.0;
    return min(gbufferWindowDepth(back, pc) * 2.0 - 1.0 + 1e-5, 1.0);
}

void emitCorner(vec2 ndc, float z)
{
    setLightOutputs();
    lightRay = mat3(TextureMatrix) * vec3(ndc.x * projCoeffs[0], ndc.y * projCoeffs[1], projCoeffs[2]);
    gl_Position = vec4(ndc, z, 1.0);
    EmitVertex();
}

void main()
{
    if (lightAddsNothing(vColour[0]))
        return;
    vec4 rect = sphereScreenRect(vPosition[0], vParams[0].x, projCoeffs);
    if (rect.x >= rect.z || rect.y >= rect.w)
        return;
    float z = sphereBackDepth(vPosition[0], vParams[0].x, projCoeffs);
    emitCorner(rect.xy, z);
    emitCorner(rect.zy, z);
    emitCorner(rect.xw, z);
    emitCorner(rect.zw, z);
    EndPrimitive();
}
