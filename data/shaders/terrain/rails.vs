#version 330 core
// Rails placed by frames from "instance_data", four texels per instance: forward, side, up,
// position. The mesh's x runs along the side axis, y up and z forward.
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform samplerBuffer instance_data;

in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec2 texCoord;

void main()
{
    int base = gl_InstanceID * 4;
    vec3 forward = texelFetch(instance_data, base).xyz;
    vec3 side = texelFetch(instance_data, base + 1).xyz;
    vec3 up = texelFetch(instance_data, base + 2).xyz;
    vec3 origin = texelFetch(instance_data, base + 3).xyz;
    mat3 frame = mat3(side, up, forward);
    viewNormal = NormalMatrix * (frame * NORMAL);
    texCoord = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(frame * POSITION + origin, 1.0);
}
