#version 330 core
// The words again after the lights, drawn additively into the lit image (see vector_text_lit.fs).
uniform mat4 ModelViewProjectionMatrix;

in vec3 POSITION;
in vec2 TEXCOORD;

out vec2 texCoord;

void main()
{
    texCoord = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
