#version 330 core
// Terrain with four material layers chosen by height and slope in the model's own space (see
// terrain.fs for the material vectors).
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
out float height;
out float slope;

void main()
{
    viewNormal = NormalMatrix * NORMAL;
    viewTangent = mat3(ModelViewMatrix) * TANGENT.xyz;
    handedness = TANGENT.w;
    texCoord = TEXCOORD;
    height = POSITION.y;
    slope = 1.0 - normalize(NORMAL).y;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
