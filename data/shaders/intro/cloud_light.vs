#version 330 core
// One screen tile of the cloud's light: POSITION = (lower left pixel x, y, first texel of its list
// of lights, texels in the list).
in vec4 POSITION;

out vec4 vTile;

void main()
{
    vTile = POSITION;
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
