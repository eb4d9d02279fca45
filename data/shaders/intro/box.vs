#version 330 core
// The intro's instanced boxes, one per particle of the cloud: "box_coords" holds the particle
// records, three texels per particle (position in the first texel, size in the third's y).
uniform mat4 ModelViewMatrix;
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform samplerBuffer box_coords;

in vec3 POSITION;
in vec3 NORMAL;
in vec4 TANGENT;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec3 viewTangent;
out vec3 viewBitangent;
out vec2 texCoord;

void main()
{
    vec3 centre = texelFetch(box_coords, gl_InstanceID * 3).xyz;
    float size = texelFetch(box_coords, gl_InstanceID * 3 + 2).y;
    vec3 p = POSITION * size + centre;
    viewNormal = NormalMatrix * NORMAL;
    viewTangent = mat3(ModelViewMatrix) * TANGENT.xyz;
    viewBitangent = cross(viewNormal, viewTangent) * (TANGENT.w < 0.0 ? -1.0 : 1.0);
    texCoord = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
