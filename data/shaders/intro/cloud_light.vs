#version 330 core
// One run of a screen tile's list of the cloud's lights: POSITION = (lower left pixel x, y, first
// texel of the run, texels in the run), TEXCOORD = (first texel of the tile's whole list, its texels).
in vec4 POSITION;
in vec2 TEXCOORD;

out vec4 vTile;
out vec2 vList;

void main()
{
    vTile = POSITION;
    vList = TEXCOORD;
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
