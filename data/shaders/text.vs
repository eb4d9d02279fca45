#version 330 core
// Flat text quads mapped into a font atlas, drawn in "color".
uniform mat4 ModelViewProjectionMatrix;

in vec3 POSITION;
in vec2 TEXCOORD;

out vec2 texCoord;

void main()
{
    texCoord = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
