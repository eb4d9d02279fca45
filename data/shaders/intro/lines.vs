#version 330 core
// The intro's growing line drawings (road ribbons); TEXCOORD.y runs along the path.
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;

in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec2 texCoord;

void main()
{
    viewNormal = NormalMatrix * NORMAL;
    texCoord = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
