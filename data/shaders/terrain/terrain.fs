#version 330 core
// Terrain surface: four material layers (dirt, grass, rock, snow) blended by height and slope, a
// detail map for fine grain and a tangent-space bump map, stored into the G-buffer.
//
// Material vectors (the parts set them from their data files; the content tool's TerrainMaterial
// writes them with these meanings):
//
//   "dirtParams", "grassParams", "rockParams", "snowParams", one per layer:
//     x  lowest height (model space) at which the layer lies
//     y  highest height at which the layer lies
//     z  least slope at which the layer lies
//     w  greatest slope at which the layer lies
//   Slope is 1 - normal.y in model space: 0 on flat ground, 1 on a vertical face. A layer fades in
//   and out over HEIGHT_BLEND height units and SLOPE_BLEND slope units around its bounds, and the
//   height it is tested against is jittered by the detail map so the borders are ragged, not
//   contour lines. Where layers overlap they mix in proportion to their weights; where none lies,
//   dirt shows. A layer that should never show has x > y (or z > w).
//
//   "mapStrength":
//     x  bump strength: 0 keeps the mesh normal, 1 uses the bump map's normal fully
//     y  detail strength: 0 leaves the layers untouched, 1 multiplies by the detail map as it is
//     z  layer repeats: how often each layer texture repeats across the terrain's texture space
//        (the detail and bump maps repeat DETAIL_SCALE times as often)
//     w  specular strength, scaled by the blended albedo's brightness (snow shines, mud does not)
#define GBUFFER_WRITER
#include <include/gbuffer.glsl>
#include <include/material.glsl>

uniform sampler2D dirt;
uniform sampler2D grass;
uniform sampler2D rock;
uniform sampler2D snow;
uniform sampler2D detail;
uniform sampler2D bump;
uniform vec4 grassParams;
uniform vec4 dirtParams;
uniform vec4 rockParams;
uniform vec4 snowParams;
uniform vec4 mapStrength;

in vec3 viewNormal;
in vec3 viewTangent;
in float handedness;
in vec2 texCoord;
in float height;
in float slope;

const float HEIGHT_BLEND = 3.0;
const float SLOPE_BLEND = 0.08;
// How far (in height units) the detail map moves the layer borders up and down.
const float HEIGHT_JITTER = 4.0;

// smoothstep(edge - blend, edge + blend, value), with the division by the ramp's width (a constant)
// made a multiplication.
float ramp(float value, float edge, float blend)
{
    float t = clamp((value - edge) * (0.5 / blend) + 0.5, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// 1 inside [lo, hi], falling to 0 over 'blend' on either side.
float band(float value, float lo, float hi, float blend)
{
    return ramp(value, lo, blend) * (1.0 - ramp(value, hi, blend));
}

float layerWeight(vec4 params, float h)
{
    return band(h, params.x, params.y, HEIGHT_BLEND) * band(slope, params.z, params.w, SLOPE_BLEND);
}

void main()
{
    vec2 layerCoord = texCoord * max(mapStrength.z, 1.0);
    vec2 detailCoord = layerCoord * DETAIL_SCALE;
    vec3 detailTexel = texture(detail, detailCoord).rgb;
    // A coarse sample of the detail map breaks up the layer borders.
    float jitter = (texture(detail, layerCoord * 0.25).g - 0.5) * 2.0 * HEIGHT_JITTER;
    float h = height + jitter;

    // Dirt keeps a trace of weight everywhere so that ground no layer claims is never black.
    float wDirt = layerWeight(dirtParams, h) + 1e-3;
    float wGrass = layerWeight(grassParams, h);
    float wRock = layerWeight(rockParams, h);
    float wSnow = layerWeight(snowParams, h);
    float total = wDirt + wGrass + wRock + wSnow;

    vec3 albedo = (texture(dirt, layerCoord).rgb * wDirt + texture(grass, layerCoord).rgb * wGrass
                 + texture(rock, layerCoord).rgb * wRock + texture(snow, layerCoord).rgb * wSnow) * (1.0 / total);
    albedo *= mix(vec3(1.0), detailFactor(detailTexel), clamp(mapStrength.y, 0.0, 1.0));

    float specular = clamp(mapStrength.w, 0.0, 1.0) * dot(albedo, vec3(0.299, 0.587, 0.114));

    // Both ends of the mix are unit; gbufferStore makes the mixed one unit again.
    vec3 mapped = normalize(tangentSpaceNormal(texture(bump, detailCoord).xyz, viewNormal, viewTangent, handedness));
    gbufferStore(albedo, specular, mix(normalize(viewNormal), mapped, clamp(mapStrength.x, 0.0, 1.0)));
}
