#version 330 core
// Instanced spikes on the terrain, two texels of "hexagon_data" per instance: (x, y, z, scale) and
// (rotation axis, angle).
#include <include/instancing.glsl>

uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform samplerBuffer hexagon_data;
uniform float time;

in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec2 texCoord;

void main()
{
    vec4 placement = texelFetch(hexagon_data, gl_InstanceID * 2);
    vec4 rotation = texelFetch(hexagon_data, gl_InstanceID * 2 + 1);
    mat3 r = axisAngleRotation(rotation.xyz, rotation.w);
    float pulse = 1.0 + 0.1 * sin(time * 1.570796 + placement.x * 0.3 + placement.z * 0.2);
    vec3 p = r * (POSITION * placement.w * vec3(1.0, pulse, 1.0)) + placement.xyz;
    viewNormal = NormalMatrix * (r * NORMAL);
    texCoord = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
