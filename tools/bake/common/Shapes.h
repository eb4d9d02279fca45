#pragma once
// Building blocks for the meshes: boxes, surfaces of revolution, tubes along curves and flat polygons,
// each appended to a MeshBuilder under its current Frame. Every shape has analytic normals (hard edges
// are separate pieces) and texture coordinates suited to tangent-space bump maps.
#include <vector>

#include "common/MeshBuilder.h"

namespace selvara::bake {

struct ProfilePoint {
    float radius, y;
};

// A flat quad from corner `origin` spanned by edges `u` and `v`, texture repeated uRepeat × vRepeat.
void addPanel(MeshBuilder& b, const Vector3& origin, const Vector3& u, const Vector3& v, float uRepeat = 1.0f,
              float vRepeat = 1.0f);
// An axis-aligned box between `lo` and `hi`. texelsPerUnit > 0 maps the texture by size (tiling
// surfaces), 0 maps every face to the whole texture.
void addBox(MeshBuilder& b, const Vector3& lo, const Vector3& hi, float texelsPerUnit = 0.0f);
// A box with its edges chamfered by `bevel`, a readable machined shape.
void addBevelBox(MeshBuilder& b, const Vector3& lo, const Vector3& hi, float bevel, float texelsPerUnit = 0.0f);
// Rotates the profile (radius, y), ordered so that the outside is on its right when walking it, around
// the y axis. The texture's u runs around, v along the profile.
void addLathe(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int segments, float uRepeat = 1.0f,
              float vScale = 1.0f);
// The same surface with a single vertex wherever the profile touches the axis (instead of a ring of
// segments + 1), its normal along the axis: for shapes drawn only a few pixels across by the
// thousand, where the texture's pinch at the pole cannot show but every vertex costs.
void addCompactLathe(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int segments, float vScale = 1.0f);
void addSphere(MeshBuilder& b, const Vector3& centre, float radius, int rings, int segments);
void addCylinder(MeshBuilder& b, float radius, float y0, float y1, int segments, bool caps = true);
void addCone(MeshBuilder& b, float radius, float y0, float y1, int segments, bool base = true);
// Torus around the y axis.
void addTorus(MeshBuilder& b, float majorRadius, float minorRadius, int majorSegments, int minorSegments);
// A tube along a polyline with a radius per point; frames are carried along the path so it does not
// twist. Ends are closed with flat caps when `caps` is set.
void addTube(MeshBuilder& b, const std::vector<Vector3>& path, const std::vector<float>& radii, int sides,
             bool caps = true);
// A prism over a regular polygon in the xz plane (first corner on +x), from y0 to y1; the top is mapped
// to the texture square, the sides around. Without `bottom` the face at y0 is left out.
void addPrism(MeshBuilder& b, int corners, float radius, float y0, float y1, float rotation = 0.0f,
              bool bottom = true);

}  // namespace selvara::bake
