#pragma once
// Builds indexed triangle meshes with draw ranges and writes them as .rmsh files: the header chunk, the
// interleaved vertices (position, normal, tangent, texture coordinate, colour: whichever the flags
// select, in that order), 16-bit indices when every vertex number fits and 32-bit ones otherwise, and one
// range per sub-mesh. Triangles are wound counter-clockwise seen from the side their vertex normals face,
// so back-face culling with counter-clockwise front faces keeps the visible side. Tangents are computed
// from the texture coordinates when the mesh is finished.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"

namespace selvara::bake {

using greyfern::Vector3;

// Attribute flags of the file format.
enum MeshAttribute : uint32_t {
    HasPosition = 0x01,
    HasNormal = 0x02,
    HasTangent = 0x04,
    HasTexCoord = 0x08,
    HasColour = 0x10,
};
constexpr uint32_t LitAttributes = HasPosition | HasNormal | HasTangent | HasTexCoord;

struct MeshVertex {
    Vector3 position, normal;
    float tangent[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float u = 0.0f, v = 0.0f;
    uint8_t colour[4] = {255, 255, 255, 255};
};

struct MeshRangeRecord {
    int32_t firstIndex = 0, reserved = 0, indexCount = 0, minVertex = 0, maxVertex = 0, primitive = 4;
};

// An affine placement for the shapes: origin plus three axes (which may be scaled; they should stay
// orthogonal so that normals transform correctly).
struct Frame {
    Vector3 origin, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Vector3 point(const Vector3& p) const { return origin + x * p.x + y * p.y + z * p.z; }
    Vector3 direction(const Vector3& d) const { return x * d.x + y * d.y + z * d.z; }
    Vector3 normal(const Vector3& n) const;

    static Frame translate(const Vector3& t);
    static Frame scale(const Vector3& s);
    static Frame rotateX(float radians);
    static Frame rotateY(float radians);
    static Frame rotateZ(float radians);
    // Axes from a direction: y along `up`, the others completed around it.
    static Frame aligned(const Vector3& origin, const Vector3& up);
    // this after other: (a * b).point(p) == a.point(b.point(p)).
    Frame operator*(const Frame& other) const;
};

class MeshBuilder {
public:
    // The placement applied to everything added from now on.
    void setFrame(const Frame& frame) { current = frame; }
    const Frame& frame() const { return current; }

    uint32_t addVertex(const Vector3& position, const Vector3& normal, float u, float v);
    // Adds a triangle, swapping two corners when needed so that it faces the way its normals do.
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    void addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

    // Ranges: every triangle added between beginRange and endRange belongs to that range.
    void beginRange();
    void endRange();
    int rangeCount() const { return static_cast<int>(ranges.size()); }

    void computeTangents();
    size_t vertexCount() const { return vertices.size(); }
    size_t indexCount() const { return indices.size(); }
    const std::vector<MeshVertex>& vertexList() const { return vertices; }
    std::vector<MeshVertex>& vertexList() { return vertices; }
    const std::vector<uint32_t>& indexList() const { return indices; }
    const std::vector<MeshRangeRecord>& rangeList() const { return ranges; }

    // The file image; tangents must have been computed when the flags include Tangent.
    std::vector<uint8_t> encode(uint32_t flags = LitAttributes) const;
    bool write(const std::string& path, uint32_t flags = LitAttributes) const;

private:
    Frame current;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<MeshRangeRecord> ranges;
    bool rangeOpen = false;
};

// Stride in bytes of a vertex with the given attribute flags.
int meshStride(uint32_t flags);

}  // namespace selvara::bake
