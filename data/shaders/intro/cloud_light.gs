#version 330 core
// A square over one screen tile that brings up to 24 of the tile's lights to its pixels as flat
// inputs: each light's view-space centre and 1 / reach^2 ("light_data", one texel per light) and
// its number ("light_list", four to a texel). Read here once per square, not per pixel. A tile with
// more lights has more squares. Places past the end of the square's run of the list hold the padding
// light, the last texel of "light_data", which reaches nothing. "viewport" is one over the target's
// size, "tile_size" the tile's side in pixels.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform samplerBuffer light_list;
uniform samplerBuffer light_data;
uniform vec2 viewport;
uniform float tile_size;

// The tile's lower left pixel, the first texel of the square's run of the list, its texel count.
in vec4 vTile[];

flat out vec4 lights[24];
flat out vec4 numbers[6];

void main()
{
    float padding = float(textureSize(light_data) - 1);
    int first = int(vTile[0].z);
    int count = int(vTile[0].w);
    vec4 squareNumbers[6];
    vec4 squareLights[24];
    for (int t = 0; t < 6; ++t) {
        squareNumbers[t] = t < count ? texelFetch(light_list, first + t) : vec4(padding);
        for (int k = 0; k < 4; ++k)
            squareLights[t * 4 + k] = texelFetch(light_data, int(squareNumbers[t][k]));
    }
    vec2 low = vTile[0].xy * viewport * 2.0 - 1.0;
    vec2 high = (vTile[0].xy + tile_size) * viewport * 2.0 - 1.0;
    const vec2 corners[4] = vec2[4](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        lights = squareLights;
        numbers = squareNumbers;
        gl_Position = vec4(mix(low, high, corners[i]), 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
