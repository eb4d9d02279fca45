#version 330 core
// Normal-mapped geometry into the G-buffer. TANGENT.w carries the handedness of the bitangent, which
// the fragment stage rebuilds from the interpolated normal and tangent.
uniform mat4 ModelViewMatrix;
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;

in vec3 POSITION;
in vec3 NORMAL;
in vec4 TANGENT;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec3 viewTangent;
out float handedness;
out vec2 texCoord;

void main()
{
    viewNormal = NormalMatrix * NORMAL;
    viewTangent = mat3(ModelViewMatrix) * TANGENT.xyz;
    handedness = TANGENT.w;
    texCoord = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
