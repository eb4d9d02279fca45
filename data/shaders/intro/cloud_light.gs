#version 330 core
// A tile's square over the whole target's pixel grid: "viewport" is one over the target's size,
// "tile_size" the tile's side in pixels.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform vec2 viewport;
uniform float tile_size;

in vec4 vTile[];

flat out int firstTexel;
flat out int texelCount;

void main()
{
    vec2 low = vTile[0].xy * viewport * 2.0 - 1.0;
    vec2 high = (vTile[0].xy + tile_size) * viewport * 2.0 - 1.0;
    const vec2 corners[4] = vec2[4](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        firstTexel = int(vTile[0].z);
        texelCount = int(vTile[0].w);
        gl_Position = vec4(mix(low, high, corners[i]), 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
