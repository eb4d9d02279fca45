/*
 * Collects triangle geometry in memory and turns it into the bytes of a mesh file. A vertex goes
 * through the current frame as it is added and is stored in its final place, so a later setFrame
 * does not move it. Triangles name stored vertices by number, and ranges bracket stretches of the
 * growing index list. Geometry is added first, between beginRange and endRange; computeTangents
 * then works on the finished lists, and write encodes them and puts them on disk.
 */
#include "common/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace selvara::bake {

Vector3 Frame::normal(const Vector3& n) const {
    // Inverse transpose of a matrix with orthogonal, possibly scaled, columns.
    auto part = [](const Vector3& axis, float c) {
        // Dividing by the squared length inverts the axis scale: with x scaled by 2, a normal (1,
        // 1, 0) becomes (0.5, 1, 0) before normalising and stays perpendicular to the stretched
        // surface. An axis of length zero adds nothing.
        float l2 = axis.dot(axis);
        return l2 > 0.0f ? axis * (c / l2) : Vector3();
    };
    return (part(x, n.x) + part(y, n.y) + part(z, n.z)).normalized();
}

Frame Frame::translate(const Vector3& t) {
    Frame f;
    f.origin = t;
    return f;
}
Frame Frame::scale(const Vector3& s) {
    Frame f;
    f.x = {s.x, 0, 0};
    f.y = {0, s.y, 0};
    f.z = {0, 0, s.z};
    return f;
}
Frame Frame::rotateX(float a) {
    Frame f;
    f.y = {0, std::cos(a), std::sin(a)};
    f.z = {0, -std::sin(a), std::cos(a)};
    return f;
}
Frame Frame::rotateY(float a) {
    Frame f;
    f.x = {std::cos(a), 0, -std::sin(a)};
    f.z = {std::sin(a), 0, std::cos(a)};
    return f;
}
Frame Frame::rotateZ(float a) {
    Frame f;
    f.x = {std::cos(a), std::sin(a), 0};
    f.y = {-std::sin(a), std::cos(a), 0};
    return f;
}
Frame Frame::aligned(const Vector3& origin, const Vector3& up) {
    Frame f;
    f.origin = origin;
    f.y = up.normalized();
    // A helper nearly parallel to y would make the cross product almost vanish. For up = (0, 1, 0)
    // the x axis serves, giving x = (0, 0, 1) and z = (-1, 0, 0): a turned frame, not the
    // identity.
    Vector3 helper = std::fabs(f.y.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    f.x = helper.cross(f.y).normalized();
    f.z = f.x.cross(f.y);
    return f;
}
Frame Frame::operator*(const Frame& o) const {
    Frame f;
    // The origin is a position and takes this frame's translation; the axes are directions and
    // must not.
    f.origin = point(o.origin);
    f.x = direction(o.x);
    f.y = direction(o.y);
    f.z = direction(o.z);
    return f;
}

uint32_t MeshBuilder::addVertex(const Vector3& position, const Vector3& normal, float u, float v) {
    MeshVertex vertex;
    vertex.position = current.point(position);
    vertex.normal = current.normal(normal);
    vertex.u = u;
    vertex.v = v;
    vertices.push_back(vertex);
    return static_cast<uint32_t>(vertices.size() - 1);
}

void MeshBuilder::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    const Vector3& pa = vertices[a].position;
    // The sum of the three normals decides the facing, as they may differ on a smooth surface. A
    // mirroring frame reverses the cross product against the normals, and the swap restores the
    // winding. A triangle without area keeps its order.
    Vector3 face = (vertices[b].position - pa).cross(vertices[c].position - pa);
    Vector3 normals = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    if (face.dot(normals) < 0.0f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

void MeshBuilder::addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    addTriangle(a, b, c);
    addTriangle(a, c, d);
}

void MeshBuilder::beginRange() {
    if (rangeOpen) endRange();
    MeshRangeRecord range;
    range.firstIndex = static_cast<int32_t>(indices.size());
    ranges.push_back(range);
    rangeOpen = true;
}

// The range's count stays 0 until this runs, so the last range must be closed before encode.
void MeshBuilder::endRange() {
    if (!rangeOpen) return;
    rangeOpen = false;
    MeshRangeRecord& range = ranges.back();
    range.indexCount = static_cast<int32_t>(indices.size()) - range.firstIndex;
    if (range.indexCount == 0) return;
    // The open range is the newest, so it reaches to the end of the index list. An empty one has
    // already returned, because min_element would then give an end iterator that must not be read.
    auto begin = indices.begin() + range.firstIndex;
    range.minVertex = static_cast<int32_t>(*std::min_element(begin, indices.end()));
    range.maxVertex = static_cast<int32_t>(*std::max_element(begin, indices.end()));
}

void MeshBuilder::computeTangents() {
    std::vector<Vector3> tan(vertices.size()), bitan(vertices.size());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const MeshVertex& a = vertices[indices[i]];
        const MeshVertex& b = vertices[indices[i + 1]];
        const MeshVertex& c = vertices[indices[i + 2]];
        Vector3 e1 = b.position - a.position, e2 = c.position - a.position;
        float du1 = b.u - a.u, dv1 = b.v - a.v, du2 = c.u - a.u, dv2 = c.v - a.v;
        // Solves e1 = t * du1 + bt * dv1 and e2 = t * du2 + bt * dv2. With texture corners (0, 0),
        // (1, 0) and (0, 1) the determinant is 1, t is e1 and bt is e2. Near zero there is no
        // solution, and the triangle contributes nothing.
        float det = du1 * dv2 - du2 * dv1;
        if (std::fabs(det) < 1e-12f) continue;
        float r = 1.0f / det;
        Vector3 t = (e1 * dv2 - e2 * dv1) * r;
        Vector3 bt = (e2 * du1 - e1 * du2) * r;
        for (int k = 0; k < 3; ++k) {
            tan[indices[i + k]] += t;
            bitan[indices[i + k]] += bt;
        }
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        MeshVertex& v = vertices[i];
        const Vector3& n = v.normal;
        Vector3 t = tan[i] - n * n.dot(tan[i]);
        if (t.dot(t) < 1e-12f) {
            // No usable texture gradient (a pole, a degenerate mapping): any direction across the normal.
            Vector3 helper = std::fabs(n.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
            t = helper - n * n.dot(helper);
        }
        t = t.normalized();
        // The sign tells which way cross(normal, tangent) must point to follow growing v; it is -1
        // where the texture is mirrored.
        float handedness = n.cross(t).dot(bitan[i]) < 0.0f ? -1.0f : 1.0f;
        v.tangent[0] = t.x;
        v.tangent[1] = t.y;
        v.tangent[2] = t.z;
        v.tangent[3] = handedness;
    }
}

// The sizes must agree with what encode writes per vertex: LitAttributes gives 12 + 12 + 16 + 8 =
// 48.
int meshStride(uint32_t flags) {
    int stride = 0;
    if (flags & HasPosition) stride += 12;
    if (flags & HasNormal) stride += 12;
    if (flags & HasTangent) stride += 16;
    if (flags & HasTexCoord) stride += 8;
    if (flags & HasColour) stride += 4;
    return stride;
}

namespace {
class Writer {
public:
    std::vector<uint8_t> bytes;
    // Copies exactly four characters, hence the trailing space in "IDX ".
    void tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
    void u16(uint16_t v) { raw(&v, 2); }
    void u32(uint32_t v) { raw(&v, 4); }
    void i32(int32_t v) { raw(&v, 4); }
    void f32(float v) { raw(&v, 4); }
    // The format is little-endian, like every machine this tool runs on.
    void raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};
constexpr uint16_t ChunkVersion = 0x0101;
}  // namespace

std::vector<uint8_t> MeshBuilder::encode(uint32_t flags) const {
    Writer w;
    w.tag("RMSH");
    w.u16(ChunkVersion);
    w.tag("VTXA");
    w.u16(ChunkVersion);
    w.u32(flags & 0xFFu);
    w.u32(static_cast<uint32_t>(vertices.size()));
    for (const MeshVertex& v : vertices) {
        if (flags & HasPosition) { w.f32(v.position.x); w.f32(v.position.y); w.f32(v.position.z); }
        if (flags & HasNormal) { w.f32(v.normal.x); w.f32(v.normal.y); w.f32(v.normal.z); }
        if (flags & HasTangent) for (float t : v.tangent) w.f32(t);
        if (flags & HasTexCoord) { w.f32(v.u); w.f32(v.v); }
        if (flags & HasColour) w.raw(v.colour, 4);
    }
    // With 65535 vertices the highest number is 65534 and two bytes are enough; from 65536
    // vertices on, each index takes four.
    bool wide = vertices.size() > 65535;
    w.tag("IDX ");
    w.u16(ChunkVersion);
    w.u16(wide ? 4 : 2);
    w.u32(static_cast<uint32_t>(indices.size()));
    for (uint32_t i : indices) {
        if (wide) w.u32(i);
        else w.u16(static_cast<uint16_t>(i));
    }
    w.tag("IBIN");
    w.u16(ChunkVersion);
    w.u32(static_cast<uint32_t>(ranges.size()));
    for (const MeshRangeRecord& r : ranges) {
        w.i32(r.firstIndex); w.i32(r.reserved); w.i32(r.indexCount);
        w.i32(r.minVertex); w.i32(r.maxVertex); w.i32(r.primitive);
    }
    return w.bytes;
}

bool MeshBuilder::write(const std::string& path, uint32_t flags) const {
    std::error_code error;
    // An error here is not reported by itself: if the folder is still missing, the file cannot be
    // opened and the stream check below catches it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::vector<uint8_t> bytes = encode(flags);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "selvara-bake: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace selvara::bake
