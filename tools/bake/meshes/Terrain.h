#pragma once
// The landscape shared by the terrain mesh and the hexagon placements on it: a 256 × 256 square centred
// on the origin, valleys below height 15 and snowy peaks rising to about 45. Heights and normals come
// from one function, so anything placed from it sits exactly on the mesh's vertices.
#include "engine/core/Vector3.h"

namespace selvara::bake {

constexpr float TerrainSize = 256.0f;
constexpr int TerrainCells = 128;  // quads per side of the mesh

// The river valley's centre line as an offset in texture units across the square (v - 0.5) at texture
// coordinate u = x / TerrainSize + 0.5; the valley floor lies low along it.
float terrainRiverOffset(float u);
// The same in world units: the z of the valley's centre line at x.
float terrainRiverZ(float x);
// The ring round the middle of the grid that quad (i, k) lies on: 0 for the four middle quads, up to
// TerrainCells / 2 - 1 on the border. The mesh lists its quads ring by ring, innermost first.
int terrainQuadRing(int i, int k);
// Height at a world position (x, z inside the square).
float terrainHeight(float x, float z);
// Height of the mesh itself: the height function sampled at the grid and interpolated across each quad.
float terrainMeshHeight(float x, float z);
// Surface normal of the height function, from central differences one grid step wide.
greyfern::Vector3 terrainNormal(float x, float z);

}  // namespace selvara::bake
