#version 330 core
// The spike room's capture: the hidden objects seen straight down onto the pin field (see
// spike_field.glsl), whatever camera the capture is given. The highest surface over a cell wins the
// depth test, so the pin there rises to the objects' top as a relief pushed up from below.
//
// "vortex_params" twists the captured coordinates about the field's centre before they land on the
// grid: x is the swirl at the centre in radians, y the radius over which it fades (a Gaussian),
// z an extra turn per unit of height (tall objects wind up like a corkscrew), w a pull towards the
// centre at full swirl (0 none, 0.9 at most). "extrudeScale" scales the relief (fragment stage).
#include <include/spike_field.glsl>

uniform mat4 WorldMatrix;
uniform mat3 WorldNormalMatrix;
uniform vec4 vortex_params;

in vec3 POSITION;
in vec3 NORMAL;

out float height;
out vec3 fieldNormal;

void main()
{
    vec3 world = (WorldMatrix * vec4(POSITION, 1.0)).xyz;
    vec3 normal = WorldNormalMatrix * NORMAL;

    float radius = max(vortex_params.y, 1e-3);
    float fade = exp(-dot(world.xz, world.xz) / (radius * radius));
    float angle = vortex_params.x * fade + vortex_params.z * max(world.y, 0.0);
    float pull = 1.0 - clamp(vortex_params.w, 0.0, 0.9) * fade;
    mat2 turn = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
    vec2 xz = turn * world.xz * pull;
    vec3 twisted = vec3(xz.x, world.y, xz.y);
    normal.xz = turn * normal.xz;

    height = world.y;
    fieldNormal = spikeFieldFromWorld(normal);
    vec3 field = spikeFieldFromWorld(twisted);
    gl_Position = vec4(field.xy / SPIKE_FIELD_HALF, -field.z / SPIKE_FIELD_DEPTH, 1.0);
}
