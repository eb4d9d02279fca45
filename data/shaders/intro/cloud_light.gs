#version 330 core
// Squares over one screen tile that bring the tile's lights to its pixels, up to 24 to a square, as
// flat inputs: each light's view-space centre and 1 / reach^2 ("light_data", one texel per light)
// and its number ("light_list", four to a texel). Read here once per run of the tile's list, not per
// pixel. A tile's list is given out in runs of 48 lights, and each run brings up to 48 of the
// tile's lights to its pixels.
//
// Only the lights that can reach a surface of the tile come to its pixels: in each quarter of the
// tile the nearest and farthest surface ("normal_depth") bound the part of the quarter's frustum its
// surfaces lie in, and a light whose sphere of visible light misses the boxes around those parts
// adds nothing to any of the tile's pixels. The tile's runs share the lights kept from the whole list, 48 at a time, so that its
// squares are as few as the lights kept need; a run's lights make one square of 24, two, or none.
// A square covers only the quarters its lights reach (the rectangle around them): a light adds
// nothing to a quarter whose box its sphere misses. A run's lights are grouped by the rectangle they
// reach before they are dealt to its squares, those reaching the whole tile first, so that a second
// square holds the lights of a half or a quarter where it can.
// Places past the last light kept hold the padding light, the last texel of "light_data", which
// reaches nothing. "viewport" is one over the target's size, "tile_size" the tile's side in pixels.
#include <include/gbuffer.glsl>
#include <include/cloud_light.glsl>

layout(points) in;
layout(triangle_strip, max_vertices = 8) out;

uniform samplerBuffer light_list;
uniform samplerBuffer light_data;
uniform sampler2D normal_depth;
uniform vec2 viewport;
uniform float tile_size;
uniform float projCoeffs[5];
uniform float intensity;

// The tile's lower left pixel, the first texel of the run of the list, its texel count; the first
// texel of the tile's whole list, its texel count.
in vec4 vTile[];
in vec2 vList[];

flat out vec4 lights[24];
flat out vec4 numbers[6];

// CloudLightPass::TexelsPerRun: the texels of a run of the list.
const int RUN_TEXELS = 12;
const int RUN_LIGHTS = RUN_TEXELS * 4;

// Where a light still adds half an 8-bit step, as a fraction of its reach: its share at distance
// x * reach is at most peak * (1 - x^2)^2 (both colours peak at 1 in one channel, facing at most 1).
// A little more, so that rounding never drops a light that reaches.
float visibleFraction()
{
    float peak = max(intensity, 0.0) * LIGHT_SHARE;
    float floorShare = (0.49 / 255.0) / max(peak, 1e-8);
    return floorShare < 1.0 ? sqrt(1.0 - sqrt(floorShare)) * 1.01 : 0.0;
}

void main()
{
    ivec2 low = ivec2(vTile[0].xy);
    ivec2 targetSize = textureSize(normal_depth, 0);
    ivec2 high = min(low + ivec2(tile_size), targetSize);
    // Each quarter of the tile: the nearest and farthest surface under it, as window depths, and the
    // box around its frustum between the two, where all its surfaces lie. A quarter of sky (or
    // beyond the target) has no surface and an empty box.
    vec3 least[4], most[4];
    bool anySurface = false;
    for (int quarter = 0; quarter < 4; ++quarter) {
        int side = int(tile_size) / 2;
        ivec2 from = low + ivec2(quarter % 2, quarter / 2) * side;
        ivec2 to = min(from + ivec2(side), high);
        float nearest = GBUFFER_FAR_DEPTH, farthest = 0.0;
        for (int y = from.y; y < to.y; ++y)
            for (int x = from.x; x < to.x; ++x) {
                float depth = texelFetch(normal_depth, ivec2(x, y), 0).w;
                if (depth < GBUFFER_FAR_DEPTH) {
                    nearest = min(nearest, depth);
                    farthest = max(farthest, depth);
                }
            }
        least[quarter] = vec3(1e30);
        most[quarter] = vec3(-1e30);
        if (nearest >= GBUFFER_FAR_DEPTH)
            continue;
        anySurface = true;
        for (int corner = 0; corner < 4; ++corner) {
            vec2 window = vec2(corner % 2 == 0 ? from.x : to.x, corner < 2 ? from.y : to.y) * viewport;
            vec3 a = gbufferViewPosition(window, nearest, projCoeffs);
            vec3 b = gbufferViewPosition(window, farthest, projCoeffs);
            least[quarter] = min(least[quarter], min(a, b));
            most[quarter] = max(most[quarter], max(a, b));
        }
        // A little room for rounding.
        vec3 room = (most[quarter] - least[quarter]) * 1e-3 + 1e-4 * max(abs(least[quarter]), abs(most[quarter])) + 1e-5;
        least[quarter] -= room;
        most[quarter] += room;
    }
    if (!anySurface)
        return;
    float fraction = visibleFraction();

    int paddingTexel = textureSize(light_data) - 1;
    vec4 padding = texelFetch(light_data, paddingTexel);
    // The tile's kept lights are taken in turns of 48 by its runs, whatever run of the list they
    // lie in: the lights a run keeps from the list are [48 * run, 48 * run + 48) of those kept from
    // the whole list. A tile has as many runs as 48 numbers fill its list, so they take them all.
    int listFirst = int(vList[0].x);
    int listTexels = int(vList[0].y);
    int skip = (int(vTile[0].z) - listFirst) / RUN_TEXELS * RUN_LIGHTS;
    vec4 keptLights[RUN_LIGHTS];
    float keptNumbers[RUN_LIGHTS];
    // Bit q set: the light reaches quarter q's box.
    int keptQuarters[RUN_LIGHTS];
    int reached = 0;
    int kept = 0;
    for (int t = 0; t < listTexels && kept < RUN_LIGHTS; ++t) {
        vec4 texelNumbers = texelFetch(light_list, listFirst + t);
        for (int k = 0; k < 4; ++k) {
            vec4 light = texelFetch(light_data, int(texelNumbers[k]));
            float visible = inversesqrt(light.w) * fraction;
            int quarters = 0;
            for (int quarter = 0; quarter < 4; ++quarter) {
                vec3 outside = max(max(least[quarter] - light.xyz, light.xyz - most[quarter]), 0.0);
                quarters |= dot(outside, outside) <= visible * visible ? 1 << quarter : 0;
            }
            if (quarters != 0) {
                if (reached >= skip && kept < RUN_LIGHTS) {
                    keptLights[kept] = light;
                    keptNumbers[kept] = texelNumbers[k];
                    keptQuarters[kept] = quarters;
                    ++kept;
                }
                ++reached;
            }
        }
    }

    // The rectangle of the quarters a light reaches, as one of nine groups in the order they are
    // dealt: the whole tile; the lower, upper, left and right half; the four quarters. Quarter q lies
    // in column q % 2 and row q / 2.
    int groupSize[9] = int[9](0, 0, 0, 0, 0, 0, 0, 0, 0);
    int keptGroup[RUN_LIGHTS];
    for (int k = 0; k < kept; ++k) {
        int q = keptQuarters[k];
        int columns = ((q & 5) != 0 ? 1 : 0) | ((q & 10) != 0 ? 2 : 0);
        int rows = ((q & 3) != 0 ? 1 : 0) | ((q & 12) != 0 ? 2 : 0);
        int group = columns == 3 ? (rows == 3 ? 0 : rows) : (rows == 3 ? 2 + columns : 2 + columns + rows * 2);
        keptGroup[k] = group;
        ++groupSize[group];
    }
    int groupNext[9];
    int first = 0;
    for (int group = 0; group < 9; ++group) {
        groupNext[group] = first;
        first += groupSize[group];
    }
    vec4 dealtLights[RUN_LIGHTS];
    float dealtNumbers[RUN_LIGHTS];
    int dealtQuarters[RUN_LIGHTS];
    for (int k = 0; k < kept; ++k) {
        int at = groupNext[keptGroup[k]]++;
        dealtLights[at] = keptLights[k];
        dealtNumbers[at] = keptNumbers[k];
        dealtQuarters[at] = keptQuarters[k];
    }

    float halfTile = tile_size * 0.5;
    const vec2 corners[4] = vec2[4](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0));
    for (int square = 0; square * 24 < kept; ++square) {
        vec4 squareLights[24];
        vec4 squareNumbers[6];
        int quarters = 0;
        for (int i = 0; i < 24; ++i) {
            int k = square * 24 + i;
            squareLights[i] = k < kept ? dealtLights[k] : padding;
            squareNumbers[i / 4][i % 4] = k < kept ? dealtNumbers[k] : float(paddingTexel);
            quarters |= k < kept ? dealtQuarters[k] : 0;
        }
        vec2 from = vec2(low) + vec2((quarters & 5) != 0 ? 0.0 : halfTile, (quarters & 3) != 0 ? 0.0 : halfTile);
        vec2 to = vec2(low) + vec2((quarters & 10) != 0 ? tile_size : halfTile, (quarters & 12) != 0 ? tile_size : halfTile);
        vec2 corner0 = from * viewport * 2.0 - 1.0;
        vec2 corner1 = to * viewport * 2.0 - 1.0;
        for (int i = 0; i < 4; ++i) {
            lights = squareLights;
            numbers = squareNumbers;
            gl_Position = vec4(mix(corner0, corner1, corners[i]), 0.0, 1.0);
            EmitVertex();
        }
        EndPrimitive();
    }
}
