#version 330 core
// The finale's field of hexagonal prisms, one texel of "hexagon_data" per instance:
// (x, y, z) offset of the prism and w its phase; the prisms breathe in height with "time".
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform samplerBuffer hexagon_data;
uniform float time;

in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec2 texCoord;
out float glow;

void main()
{
    vec4 instance = texelFetch(hexagon_data, gl_InstanceID);
    float lift = 0.5 + 0.5 * sin(time * 0.785398 + instance.w);
    vec3 p = POSITION * vec3(1.0, 0.5 + lift, 1.0) + instance.xyz;
    viewNormal = NormalMatrix * NORMAL;
    texCoord = TEXCOORD;
    glow = lift;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
