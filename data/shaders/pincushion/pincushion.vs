#version 330 core
// One pin per texel of "pincushion_coord" (the captured scene coordinates); the instance index runs
// along the rows of the grid. "pincushion_texel_size" = (width, height, 1/width, 1/height).
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform vec4 pincushion_texel_size;
uniform sampler2D pincushion_coord;


in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec2 texCoord;
out float coverage;

const float PIN_SPACING = 2.0;

void main()
{
    int width = max(int(pincushion_texel_size.x + 0.5), 1);
    ivec2 cell = ivec2(gl_InstanceID % width, gl_InstanceID / width);
    vec4 captured = texelFetch(pincushion_coord, cell, 0);
    coverage = captured.w;
    vec2 grid = (vec2(cell) + 0.5 - pincushion_texel_size.xy * 0.5) * PIN_SPACING;
    vec3 p = POSITION + vec3(0.0, 0.0, 4.0 * captured.w);
    viewNormal = NormalMatrix * NORMAL;
    texCoord = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(p + vec3(grid, 0.0), 1.0);
}
