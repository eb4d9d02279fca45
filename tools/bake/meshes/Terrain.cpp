#include "meshes/Terrain.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/Noise.h"
#include "meshes/Meshes.h"

namespace selvara::bake {

namespace {
constexpr float Step = TerrainSize / TerrainCells;
}

// At u = 0.5 this is 0.12 · sin(4.5), about -0.117, so the river crosses x = 0 near z = -30.
float terrainRiverOffset(float u) { return 0.12f * std::sin(u * 9.0f); }

float terrainRiverZ(float x) { return TerrainSize * terrainRiverOffset(x / TerrainSize + 0.5f); }

float terrainHeight(float x, float z) {
    float u = x / TerrainSize + 0.5f, v = z / TerrainSize + 0.5f;
    float hills = fbm(u * 3.0f, v * 3.0f, 0, 5, 301) * 0.5f + 0.5f;
    float ridges = ridged(u * 2.5f + 7.3f, v * 2.5f + 1.1f, 0, 5, 302);
    float mass = smoothstep(0.3f, 0.62f, hills);
    // A river valley winds through the middle so the flights have somewhere low to follow.
    float river = std::fabs(v - 0.5f - terrainRiverOffset(u));
    // Within 0.02 of the line, about 5 units along z, the height falls to 35 %; past 0.16, about
    // 41 units, it is unchanged.
    float valley = smoothstep(0.02f, 0.16f, river);
    float h = 3.0f + 14.0f * hills + 50.0f * mass * ridges * std::sqrt(ridges);
    return h * (0.35f + 0.65f * valley);
}

float terrainMeshHeight(float x, float z) {
    float gx = (x + TerrainSize * 0.5f) / Step, gz = (z + TerrainSize * 0.5f) / Step;
    float fx = std::floor(gx), fz = std::floor(gz);
    float tx = gx - fx, tz = gz - fz;
    auto at = [&](float i, float k) { return terrainHeight(i * Step - TerrainSize * 0.5f, k * Step - TerrainSize * 0.5f); };
    float a = at(fx, fz), b = at(fx + 1, fz), c = at(fx, fz + 1), d = at(fx + 1, fz + 1);
    // The quads are split along the diagonal from (i, k) to (i + 1, k + 1).
    if (tx > tz) return a + (b - a) * tx + (d - b) * tz;
    // On the diagonal, where tx = tz, both formulas give a + (d - a) · tx, so the surface has no
    // step there.
    return a + (d - c) * tx + (c - a) * tz;
}

greyfern::Vector3 terrainNormal(float x, float z) {
    float dx = terrainHeight(x + Step, z) - terrainHeight(x - Step, z);
    float dz = terrainHeight(x, z + Step) - terrainHeight(x, z - Step);
    // The slopes dx / (2 · Step) are scaled through by 2 · Step, which saves the division and
    // keeps y above zero.
    return greyfern::Vector3(-dx, 2.0f * Step, -dz).normalized();
}

int terrainQuadRing(int i, int k) {
    const int half = TerrainCells / 2;
    return std::max(i < half ? half - 1 - i : i - half, k < half ? half - 1 - k : k - half);
}

MeshBuilder buildTerrain() {
    MeshBuilder b;
    b.beginRange();
    const int n = TerrainCells + 1;
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) {
            float x = i * Step - TerrainSize * 0.5f, z = k * Step - TerrainSize * 0.5f;
            // Texture coordinates span the square once; the terrain program repeats its layers itself.
            b.addVertex({x, terrainHeight(x, z), z}, terrainNormal(x, z), static_cast<float>(i) / TerrainCells,
                        1.0f - static_cast<float>(k) / TerrainCells);
        }
    // The quads in rings round the middle of the square, innermost first, each ring in grid order.
    // The cameras fly over the middle looking outwards, so this is roughly nearest first whichever
    // way they look: the ground in front fills the depth buffer before the ground it hides, and the
    // depth test spares the hidden part its shading. The picture does not depend on the order (the
    // ground never overlaps itself at equal depth).
    std::vector<std::pair<int, int>> quads;  // (ring, cell)
    quads.reserve(size_t(TerrainCells) * TerrainCells);
    for (int k = 0; k < TerrainCells; ++k)
        for (int i = 0; i < TerrainCells; ++i) quads.push_back({terrainQuadRing(i, k), k * TerrainCells + i});
    std::stable_sort(quads.begin(), quads.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
    for (const auto& [ring, cell] : quads) {
        const uint32_t a = uint32_t((cell / TerrainCells) * n + cell % TerrainCells);
        b.addQuad(a, a + 1, a + n + 1, a + n);
    }
    b.endRange();
    return b;
}

}  // namespace selvara::bake
