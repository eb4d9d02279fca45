#include "meshes/Terrain.h"

#include <cmath>

#include "common/Noise.h"
#include "meshes/Meshes.h"

namespace selvara::bake {

namespace {
constexpr float kStep = kTerrainSize / kTerrainCells;
}

float terrainRiverOffset(float u) { return 0.12f * std::sin(u * 9.0f); }

float terrainRiverZ(float x) { return kTerrainSize * terrainRiverOffset(x / kTerrainSize + 0.5f); }

float terrainHeight(float x, float z) {
    float u = x / kTerrainSize + 0.5f, v = z / kTerrainSize + 0.5f;
    float hills = fbm(u * 3.0f, v * 3.0f, 0, 5, 301) * 0.5f + 0.5f;
    float ridges = ridged(u * 2.5f + 7.3f, v * 2.5f + 1.1f, 0, 5, 302);
    float mass = smoothstep(0.3f, 0.62f, hills);
    // A river valley winds through the middle so the flights have somewhere low to follow.
    float river = std::fabs(v - 0.5f - terrainRiverOffset(u));
    float valley = smoothstep(0.02f, 0.16f, river);
    float h = 3.0f + 14.0f * hills + 50.0f * mass * ridges * std::sqrt(ridges);
    return h * (0.35f + 0.65f * valley);
}

float terrainMeshHeight(float x, float z) {
    float gx = (x + kTerrainSize * 0.5f) / kStep, gz = (z + kTerrainSize * 0.5f) / kStep;
    float fx = std::floor(gx), fz = std::floor(gz);
    float tx = gx - fx, tz = gz - fz;
    auto at = [&](float i, float k) { return terrainHeight(i * kStep - kTerrainSize * 0.5f, k * kStep - kTerrainSize * 0.5f); };
    float a = at(fx, fz), b = at(fx + 1, fz), c = at(fx, fz + 1), d = at(fx + 1, fz + 1);
    // The quads are split along the diagonal from (i, k) to (i + 1, k + 1).
    if (tx > tz) return a + (b - a) * tx + (d - b) * tz;
    return a + (d - c) * tx + (c - a) * tz;
}

greyfern::Vector3 terrainNormal(float x, float z) {
    float dx = terrainHeight(x + kStep, z) - terrainHeight(x - kStep, z);
    float dz = terrainHeight(x, z + kStep) - terrainHeight(x, z - kStep);
    return greyfern::Vector3(-dx, 2.0f * kStep, -dz).normalized();
}

MeshBuilder buildTerrain() {
    MeshBuilder b;
    b.beginRange();
    const int n = kTerrainCells + 1;
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) {
            float x = i * kStep - kTerrainSize * 0.5f, z = k * kStep - kTerrainSize * 0.5f;
            // Texture coordinates span the square once; the terrain program repeats its layers itself.
            b.addVertex({x, terrainHeight(x, z), z}, terrainNormal(x, z), static_cast<float>(i) / kTerrainCells,
                        1.0f - static_cast<float>(k) / kTerrainCells);
        }
    for (int k = 0; k < kTerrainCells; ++k)
        for (int i = 0; i < kTerrainCells; ++i) {
            uint32_t a = k * n + i;
            b.addQuad(a, a + 1, a + n + 1, a + n);
        }
    b.endRange();
    return b;
}

}  // namespace selvara::bake
