#version 330 core
in vec3 gridPosition;

out vec4 fragColour;

void main()
{
    fragColour = vec4(gridPosition, 1.0);
}
