#version 330 core
// Sky dome centred on the eye: only the view's rotation applies, and the dome sits on the far
// plane.
uniform mat4 ModelViewMatrix;
uniform mat4 ProjectionMatrix;

in vec3 POSITION;
in vec2 TEXCOORD;

out vec2 texCoord;

void main()
{
    texCoord = TEXCOORD;
    vec4 p = ProjectionMatrix * vec4(mat3(ModelViewMatrix) * POSITION, 1.0);
    gl_Position = p.xyww;
}
