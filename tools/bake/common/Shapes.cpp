/*
 * Generates the vertices and triangles of basic solids and adds them to a MeshBuilder. Boxes are
 * made of flat panels, while spheres, cylinders and cones are profiles handed to addLathe, which
 * turns them around the y axis. The shapes are given in local coordinates and placed by the
 * builder's current frame. Corners can be listed in either direction, because addTriangle winds
 * each triangle by its vertex normals; correct normals are therefore what makes a surface face
 * outwards. Vertices are doubled wherever the texture wraps around or an edge should look hard.
 */
#include "common/Shapes.h"

#include <cmath>

namespace selvara::bake {

namespace {
constexpr float Pi = 3.14159265358979f;
}

void addPanel(MeshBuilder& b, const Vector3& origin, const Vector3& u, const Vector3& v, float uRepeat,
              float vRepeat) {
    // The panel faces the side of u × v, so exchanging u and v turns it over.
    Vector3 n = u.cross(v).normalized();
    uint32_t a = b.addVertex(origin, n, 0.0f, 0.0f);
    uint32_t c = b.addVertex(origin + u, n, uRepeat, 0.0f);
    uint32_t d = b.addVertex(origin + u + v, n, uRepeat, vRepeat);
    uint32_t e = b.addVertex(origin + v, n, 0.0f, vRepeat);
    b.addQuad(a, c, d, e);
}

void addBox(MeshBuilder& b, const Vector3& lo, const Vector3& hi, float tpu) {
    Vector3 s = hi - lo;
    // With a positive tpu the texture keeps its scale on faces of different size: a length of 3 at
    // 0.5 gives 1.5 repeats. Otherwise the texture spans each face once.
    auto rep = [&](float len) { return tpu > 0.0f ? len * tpu : 1.0f; };
    // Each face is spanned so that u × v points outwards.
    addPanel(b, {lo.x, lo.y, hi.z}, {s.x, 0, 0}, {0, s.y, 0}, rep(s.x), rep(s.y));          // +z
    addPanel(b, {hi.x, lo.y, lo.z}, {-s.x, 0, 0}, {0, s.y, 0}, rep(s.x), rep(s.y));         // -z
    addPanel(b, {hi.x, lo.y, hi.z}, {0, 0, -s.z}, {0, s.y, 0}, rep(s.z), rep(s.y));         // +x
    addPanel(b, {lo.x, lo.y, lo.z}, {0, 0, s.z}, {0, s.y, 0}, rep(s.z), rep(s.y));          // -x
    addPanel(b, {lo.x, hi.y, hi.z}, {s.x, 0, 0}, {0, 0, -s.z}, rep(s.x), rep(s.z));         // +y
    addPanel(b, {lo.x, lo.y, lo.z}, {s.x, 0, 0}, {0, 0, s.z}, rep(s.x), rep(s.z));          // -y
}

void addBevelBox(MeshBuilder& b, const Vector3& lo, const Vector3& hi, float bevel, float tpu) {
    // The bevel must stay below half the shortest side, or l passes h and the inset faces turn
    // over. For a box from 0 to 2 with bevel 0.25, l is 0.25 and h is 1.75. Each of the three
    // boxes below keeps the full size along one axis and is inset along the other two.
    Vector3 l = lo + Vector3(bevel, bevel, bevel), h = hi - Vector3(bevel, bevel, bevel);
    // Main faces, inset by the bevel on every side.
    addBox(b, {l.x, l.y, lo.z}, {h.x, h.y, hi.z}, tpu);
    addBox(b, {lo.x, l.y, l.z}, {hi.x, h.y, h.z}, tpu);
    addBox(b, {l.x, lo.y, l.z}, {h.x, hi.y, h.z}, tpu);
    // Chamfer strips along the twelve edges and triangles at the eight corners.
    const float xs[2] = {lo.x, hi.x}, ys[2] = {lo.y, hi.y}, zs[2] = {lo.z, hi.z};
    const float xi[2] = {l.x, h.x}, yi[2] = {l.y, h.y}, zi[2] = {l.z, h.z};
    const float sg[2] = {-1.0f, 1.0f};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // Edges along x (varying y side i, z side j).
            Vector3 n = Vector3(0, sg[i], sg[j]).normalized();
            // The strip joins the border of the y face to the border of the z face. In the example
            // above, with i = j = 0, it runs from y = 0, z = 0.25 to y = 0.25, z = 0.
            uint32_t a = b.addVertex({xi[0], ys[i], zi[j]}, n, 0, 0), c = b.addVertex({xi[1], ys[i], zi[j]}, n, 1, 0);
            uint32_t d = b.addVertex({xi[1], yi[i], zs[j]}, n, 1, 0.1f), e = b.addVertex({xi[0], yi[i], zs[j]}, n, 0, 0.1f);
            b.addQuad(a, c, d, e);
            n = Vector3(sg[i], 0, sg[j]).normalized();
            a = b.addVertex({xs[i], yi[0], zi[j]}, n, 0, 0); c = b.addVertex({xs[i], yi[1], zi[j]}, n, 0, 1);
            d = b.addVertex({xi[i], yi[1], zs[j]}, n, 0.1f, 1); e = b.addVertex({xi[i], yi[0], zs[j]}, n, 0.1f, 0);
            b.addQuad(a, c, d, e);
            n = Vector3(sg[i], sg[j], 0).normalized();
            a = b.addVertex({xs[i], yi[j], zi[0]}, n, 0, 0); c = b.addVertex({xs[i], yi[j], zi[1]}, n, 1, 0);
            d = b.addVertex({xi[i], ys[j], zi[1]}, n, 1, 0.1f); e = b.addVertex({xi[i], ys[j], zi[0]}, n, 0, 0.1f);
            b.addQuad(a, c, d, e);
        }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                Vector3 n = Vector3(sg[i], sg[j], sg[k]).normalized();
                // One corner from each of the three faces that meet here; these points are also
                // the ends of the three strips, so the triangle closes the gap between them.
                uint32_t a = b.addVertex({xs[i], yi[j], zi[k]}, n, 0, 0);
                uint32_t c = b.addVertex({xi[i], ys[j], zi[k]}, n, 1, 0);
                uint32_t d = b.addVertex({xi[i], yi[j], zs[k]}, n, 0, 1);
                b.addTriangle(a, c, d);
            }
}

// The profile should run upwards for an outer wall: a rising profile gets normals away from the
// axis, a falling one normals towards it. Normals are smoothed along the profile, so a hard edge
// needs a separate call for each side, as addCylinder does for its caps.
void addLathe(MeshBuilder& b, const std::vector<ProfilePoint>& p, int segments, float uRepeat, float vScale) {
    int n = static_cast<int>(p.size());
    if (n < 2) return;
    std::vector<float> nr(n), ny(n), vs(n);
    float length = 0.0f;
    for (int i = 0; i < n; ++i) {
        // The slope is taken between the two neighbours, or from the point itself to its one
        // neighbour at either end.
        int i0 = i > 0 ? i - 1 : 0, i1 = i + 1 < n ? i + 1 : n - 1;
        float dr = p[i1].radius - p[i0].radius, dy = p[i1].y - p[i0].y;
        float l = std::sqrt(dr * dr + dy * dy);
        // The normal is the slope turned by a quarter: straight up gives (1, 0), straight outwards
        // gives (0, -1). Coinciding neighbours have no slope and get a radial normal.
        nr[i] = l > 0 ? dy / l : 1.0f;
        ny[i] = l > 0 ? -dr / l : 0.0f;
        if (i > 0) length += std::hypot(p[i].radius - p[i - 1].radius, p[i].y - p[i - 1].y);
        vs[i] = length * vScale;
    }
    uint32_t base = static_cast<uint32_t>(b.vertexCount());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= segments; ++j) {
            float a = 2.0f * Pi * j / segments, c = std::cos(a), s = std::sin(a);
            b.addVertex({p[i].radius * c, p[i].y, p[i].radius * s}, {nr[i] * c, ny[i], nr[i] * s},
                        uRepeat * j / segments, vs[i]);
        }
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j < segments; ++j) {
            uint32_t a = base + i * row + j, c = a + 1, d = a + row + 1, e = a + row;
            // Skip the triangle that collapses where the profile touches the axis.
            if (p[i].radius > 1e-6f) b.addTriangle(a, c, d);
            if (p[i + 1].radius > 1e-6f) b.addTriangle(a, d, e);
        }
}

// Makes the same surface as addLathe with fewer vertices, by using a single one where the profile
// meets the axis. A profile of 5 points with both ends on the axis and 8 segments needs 1 + 3 * 9
// + 1 = 29 vertices instead of 45.
void addCompactLathe(MeshBuilder& b, const std::vector<ProfilePoint>& p, int segments, float vScale) {
    const int n = static_cast<int>(p.size());
    if (n < 2) return;
    // Where each profile point's vertices start; a point on the axis has one vertex.
    std::vector<uint32_t> first(n);
    std::vector<bool> pole(n);
    float length = 0.0f;
    for (int i = 0; i < n; ++i) {
        int i0 = i > 0 ? i - 1 : 0, i1 = i + 1 < n ? i + 1 : n - 1;
        float dr = p[i1].radius - p[i0].radius, dy = p[i1].y - p[i0].y;
        float l = std::sqrt(dr * dr + dy * dy);
        float nr = l > 0 ? dy / l : 1.0f, ny = l > 0 ? -dr / l : 0.0f;
        if (i > 0) length += std::hypot(p[i].radius - p[i - 1].radius, p[i].y - p[i - 1].y);
        first[i] = static_cast<uint32_t>(b.vertexCount());
        pole[i] = p[i].radius <= 1e-6f;
        if (pole[i]) {
            // The shared vertex serves all directions around the axis, so its normal can only
            // point straight up or down, and u takes the middle of the texture.
            b.addVertex({0.0f, p[i].y, 0.0f}, {0.0f, ny < 0.0f ? -1.0f : 1.0f, 0.0f}, 0.5f, length * vScale);
            continue;
        }
        for (int j = 0; j <= segments; ++j) {
            float a = 2.0f * Pi * j / segments, c = std::cos(a), s = std::sin(a);
            b.addVertex({p[i].radius * c, p[i].y, p[i].radius * s}, {nr * c, ny, nr * s},
                        static_cast<float>(j) / segments, length * vScale);
        }
    }
    // At a pole each column leads to the same vertex. One of the two triangles per segment would
    // then have two equal corners, and the tests below leave it out.
    auto at = [&](int i, int j) { return pole[i] ? first[i] : first[i] + static_cast<uint32_t>(j); };
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j < segments; ++j) {
            if (!pole[i]) b.addTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            if (!pole[i + 1]) b.addTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
}

void addSphere(MeshBuilder& b, const Vector3& centre, float radius, int rings, int segments) {
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        // The angle climbs from the south pole to the north pole, so the profile rises and the
        // normals point outwards.
        float a = -Pi / 2 + Pi * i / rings;
        profile.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    // The cosine of a rounded quarter turn is not exactly zero, and the lathe must recognise the
    // poles to skip their collapsed triangles. At least 2 rings are needed, since 1 ring leaves
    // just the two poles and no triangle.
    profile.front().radius = profile.back().radius = 0.0f;
    Frame saved = b.frame();
    // The centre is applied inside the caller's frame, so it turns and scales with it; the saved
    // frame is put back afterwards.
    b.setFrame(saved * Frame::translate(centre));
    addLathe(b, profile, segments, 1.0f, 1.0f / (Pi * radius));
    b.setFrame(saved);
}

void addCylinder(MeshBuilder& b, float radius, float y0, float y1, int segments, bool caps) {
    // One repeat covers the circumference, and v uses the same length for one repeat, so the
    // texture is not stretched. With radius 1, a height of 6.28 gives about one repeat.
    addLathe(b, {{radius, y0}, {radius, y1}}, segments, 1.0f, 1.0f / (2.0f * Pi * radius));
    if (caps) {
        // The direction of a cap's profile sets its facing: from the axis outwards looks down,
        // from the rim inwards looks up.
        addLathe(b, {{0.0f, y0}, {radius, y0}}, segments);
        addLathe(b, {{radius, y1}, {0.0f, y1}}, segments);
    }
}

void addCone(MeshBuilder& b, float radius, float y0, float y1, int segments, bool base) {
    // The slope gives the slanted normal: radius 3 and height 4 yield 0.8 outwards and 0.6 up.
    addLathe(b, {{radius, y0}, {0.0f, y1}}, segments);
    if (base) addLathe(b, {{0.0f, y0}, {radius, y0}}, segments);
}

void addTorus(MeshBuilder& b, float R, float r, int majorSegments, int minorSegments) {
    uint32_t base = static_cast<uint32_t>(b.vertexCount());
    for (int i = 0; i <= majorSegments; ++i) {
        float a = 2.0f * Pi * i / majorSegments, ca = std::cos(a), sa = std::sin(a);
        for (int j = 0; j <= minorSegments; ++j) {
            float t = 2.0f * Pi * j / minorSegments, ct = std::cos(t), st = std::sin(t);
            Vector3 n(ct * ca, st, ct * sa);
            // The ring lies around the y axis: R reaches from the axis to the middle of the tube,
            // and r * ct moves the point outwards or inwards from there.
            Vector3 pos((R + r * ct) * ca, r * st, (R + r * ct) * sa);
            b.addVertex(pos, n, 4.0f * i / majorSegments, static_cast<float>(j) / minorSegments);
        }
    }
    uint32_t row = static_cast<uint32_t>(minorSegments + 1);
    for (int i = 0; i < majorSegments; ++i)
        for (int j = 0; j < minorSegments; ++j) {
            uint32_t a = base + i * row + j;
            b.addQuad(a, a + row, a + row + 1, a + 1);
        }
}

void addTube(MeshBuilder& b, const std::vector<Vector3>& path, const std::vector<float>& radii, int sides,
             bool caps) {
    int n = static_cast<int>(path.size());
    if (n < 2) return;
    std::vector<Vector3> tangents(n);
    // Inner points take the direction between their neighbours, so a bend is shared evenly by the
    // two pieces that meet there. The path must not double back onto the same point, which would
    // leave no direction.
    for (int i = 0; i < n; ++i) tangents[i] = (path[i + 1 < n ? i + 1 : i] - path[i > 0 ? i - 1 : 0]).normalized();
    Vector3 helper = std::fabs(tangents[0].y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    Vector3 side = helper.cross(tangents[0]).normalized();
    uint32_t base = static_cast<uint32_t>(b.vertexCount());
    float along = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            // Carries the previous side vector along and removes just the part that runs along the
            // new tangent. Building it afresh from a helper at each point could make the ring jump
            // around the path and twist the tube.
            side = (side - tangents[i] * side.dot(tangents[i])).normalized();
            along += (path[i] - path[i - 1]).length();
        }
        Vector3 up = tangents[i].cross(side);
        for (int j = 0; j <= sides; ++j) {
            float a = 2.0f * Pi * j / sides;
            Vector3 d = side * std::cos(a) + up * std::sin(a);
            // radii needs one entry per path point. The texture repeats every 2 units along the
            // path.
            b.addVertex(path[i] + d * radii[i], d, static_cast<float>(j) / sides, along * 0.5f);
        }
    }
    uint32_t row = static_cast<uint32_t>(sides + 1);
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j < sides; ++j) {
            uint32_t a = base + i * row + j;
            b.addQuad(a, a + 1, a + row + 1, a + row);
        }
    if (!caps) return;
    for (int end = 0; end < 2; ++end) {
        int i = end ? n - 1 : 0;
        Vector3 normal = end ? tangents[i] : -tangents[i];
        uint32_t centre = b.addVertex(path[i], normal, 0.5f, 0.5f);
        uint32_t first = static_cast<uint32_t>(b.vertexCount());
        for (int j = 0; j <= sides; ++j) {
            const MeshVertex& ring = b.vertexList()[base + i * row + j];
            float a = 2.0f * Pi * j / sides;
            // The copy comes before push_back, which may move the vertex list and leave the
            // reference dangling. The ring position has already been through the frame, so the
            // vertex is appended directly and only its new normal is transformed; addVertex would
            // place it twice.
            MeshVertex copy = ring;
            copy.normal = b.frame().normal(normal);
            copy.u = 0.5f + 0.5f * std::cos(a);
            copy.v = 0.5f + 0.5f * std::sin(a);
            b.vertexList().push_back(copy);
        }
        for (int j = 0; j < sides; ++j) b.addTriangle(centre, first + j, first + j + 1);
    }
}

void addPrism(MeshBuilder& b, int corners, float radius, float y0, float y1, float rotation, bool bottom) {
    std::vector<Vector3> ring;
    for (int i = 0; i <= corners; ++i) {
        float a = rotation + 2.0f * Pi * i / corners;
        ring.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
    }
    float h = y1 - y0;
    for (int i = 0; i < corners; ++i) {
        Vector3 p0 = ring[i], p1 = ring[i + 1];
        // The normal points at the middle of the side, and each side has its own four vertices, so
        // the edges between sides stay hard.
        Vector3 n = Vector3((p0.x + p1.x) * 0.5f, 0, (p0.z + p1.z) * 0.5f).normalized();
        uint32_t a = b.addVertex(p0 + Vector3(0, y0, 0), n, static_cast<float>(i) / corners, 0.0f);
        uint32_t c = b.addVertex(p1 + Vector3(0, y0, 0), n, static_cast<float>(i + 1) / corners, 0.0f);
        // The height of the texture follows the proportions: a height of 2 with radius 1 gives v =
        // 0.5.
        uint32_t d = b.addVertex(p1 + Vector3(0, y1, 0), n, static_cast<float>(i + 1) / corners, h / radius * 0.25f);
        uint32_t e = b.addVertex(p0 + Vector3(0, y1, 0), n, static_cast<float>(i) / corners, h / radius * 0.25f);
        b.addQuad(a, c, d, e);
    }
    for (int top = bottom ? 0 : 1; top < 2; ++top) {
        float y = top ? y1 : y0;
        Vector3 n(0, top ? 1.0f : -1.0f, 0);
        // The top maps the polygon's circumcircle onto the texture square, x to u and -z to v: an
        // affine map, so a fan from the first corner interpolates it as well as one from the centre.
        uint32_t first = static_cast<uint32_t>(b.vertexCount());
        for (int i = 0; i < corners; ++i)
            b.addVertex(ring[i] + Vector3(0, y, 0), n, 0.5f + 0.5f * ring[i].x / radius, 0.5f - 0.5f * ring[i].z / radius);
        // A fan of corners - 2 triangles covers the convex polygon, 4 for a hexagon.
        for (int i = 1; i + 1 < corners; ++i) b.addTriangle(first, first + i, first + i + 1);
    }
}

}  // namespace selvara::bake
