#version 330 core
// Normal-mapped geometry into the G-buffer. TANGENT.w carries the handedness of the bitangent.
uniform mat4 ModelViewMatrix;
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;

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
    viewNormal = NormalMatrix * NORMAL;
    viewTangent = mat3(ModelViewMatrix) * TANGENT.xyz;
    float handedness = TANGENT.w < 0.0 ? -1.0 : 1.0;
    viewBitangent = cross(viewNormal, viewTangent) * handedness;
    texCoord = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
