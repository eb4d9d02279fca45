#include "meshes/Meshes.h"

#include <cmath>

#include "common/DataPaths.h"
#include "demo/SharedLists.h"
#include "common/Noise.h"
#include "common/Shapes.h"
#include "textures/Textures.h"

namespace selvara::bake {

namespace {
constexpr float Pi = 3.14159265f;
// The pin screens' cameras (Churchbells) all look at the board from in front of it: from the eye, every
// pin, standing or raised, lies at least 18 degrees above the board's plane; this leaves a margin.
constexpr float PinViewElevation = 16.0f * Pi / 180.0f;

// A quad facing `facing` regardless of the order its edges are given in.
void panelFacing(MeshBuilder& b, Vector3 origin, Vector3 u, Vector3 v, Vector3 facing, float tpu) {
    if (u.cross(v).dot(facing) < 0.0f) std::swap(u, v);
    addPanel(b, origin, u, v, u.length() * tpu, v.length() * tpu);
}

// The intro backdrop: 80 × 45 units in the xy plane, a frame of girders around a grid of raised,
// bevelled plates. Built facing +z, then turned half round about y: the intro's cameras, splats and
// roads are all on the -z side. Nearest first: the girders, the plates, and last the backing sheet,
// so that the depth test turns away the sheet's pixels behind the plates before they are shaded.
MeshBuilder buildWall() {
    MeshBuilder b;
    b.beginRange();
    const float w = 40.0f, h = 22.5f, tpu = 0.1f;
    const int cols = 8, rows = 5;
    float pw = 2 * w / cols, ph = 2 * h / rows;
    for (int c = 0; c <= cols; ++c) addBevelBox(b, {-w + c * pw - 0.3f, -h, -0.1f}, {-w + c * pw + 0.3f, h, 0.7f}, 0.08f, tpu);
    for (int r = 0; r <= rows; ++r) addBevelBox(b, {-w, -h + r * ph - 0.25f, -0.1f}, {w, -h + r * ph + 0.25f, 0.6f}, 0.08f, tpu);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float x0 = -w + c * pw + 0.35f, y0 = -h + r * ph + 0.35f;
            float depth = 0.25f + 0.2f * hashUnit(c, r, 401);
            addBevelBox(b, {x0, y0, -0.1f}, {x0 + pw - 0.7f, y0 + ph - 0.7f, depth}, 0.12f, tpu);
        }
    panelFacing(b, {-w, -h, 0}, {2 * w, 0, 0}, {0, 2 * h, 0}, {0, 0, 1}, tpu);
    b.endRange();

    for (MeshVertex& v : b.vertexList()) {
        v.position = {-v.position.x, v.position.y, -v.position.z};
        v.normal = {-v.normal.x, v.normal.y, -v.normal.z};
    }
    return b;
}

// The metal box's bevel, in units of its half side.
constexpr float BoxBevel = 0.15f;

// The half side of a plain cube with the surface area of the bevelled box of half side 1. A convex
// body seen from all directions covers on average a quarter of its surface area, so a far box drawn
// as this cube covers as many pixels as the bevelled one.
float farBoxHalfSide() {
    const float face = 2.0f - 2.0f * BoxBevel;
    const float chamfer = BoxBevel * std::sqrt(2.0f);
    const float area = 6.0f * face * face + 12.0f * face * chamfer + 8.0f * std::sqrt(3.0f) / 4.0f * chamfer * chamfer;
    return 0.5f * std::sqrt(area / 6.0f);
}

// Range 0 a brick box, range 1 a bevelled metal box, both spanning [-1, 1] on every axis; range 2 the
// metal box for boxes a few pixels across, where the bevels are narrower than a pixel: a plain cube
// of the bevelled box's mean silhouette (farBoxHalfSide).
MeshBuilder buildBoxes() {
    MeshBuilder b;
    b.beginRange();
    addBox(b, {-1, -1, -1}, {1, 1, 1});
    b.beginRange();
    addBevelBox(b, {-1, -1, -1}, {1, 1, 1}, BoxBevel);
    b.beginRange();
    const float h = farBoxHalfSide();
    addBox(b, {-h, -h, -h}, {h, h, h});
    b.endRange();
    return b;
}

MeshBuilder buildPlainBox() {
    MeshBuilder b;
    b.beginRange();
    addBox(b, {-1, -1, -1}, {1, 1, 1});
    b.endRange();
    return b;
}

// Appends the triangles of `shape` (built with its own frame) that `keep`(corner positions) accepts, and
// the vertices they use, to b.
template <class Keep>
void appendTriangles(MeshBuilder& b, const MeshBuilder& shape, Keep keep) {
    const std::vector<MeshVertex>& from = shape.vertexList();
    const std::vector<uint32_t>& triangles = shape.indexList();
    std::vector<uint32_t> copied(from.size(), UINT32_MAX);
    auto copy = [&](uint32_t i) {
        if (copied[i] == UINT32_MAX) {
            copied[i] = static_cast<uint32_t>(b.vertexCount());
            b.vertexList().push_back(from[i]);
        }
        return copied[i];
    };
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        if (keep(from[i0].position, from[i1].position, from[i2].position)) b.addTriangle(copy(i0), copy(i1), copy(i2));
    }
}

// Whether some eye on the +z side at least `minElevation` (radians) above the xy plane, at any bearing,
// sees the front of the triangle. The others are culled from every such view, yet each would still be
// transformed and tested for every instance drawn.
bool seenFrom(float minElevation, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    const Vector3 face = (p1 - p0).cross(p2 - p0);
    return std::hypot(face.x, face.y) * std::cos(minElevation) + face.z * std::sin(minElevation) > 0.0f;
}

// A pin (shaft and head, facing +z) with `sides` around its head, into the open range of b. Head
// `widen` scales the head's radius, so that fewer sides cover what a round head would.
void addPin(MeshBuilder& b, int sides, float widen) {
    b.setFrame(Frame::rotateX(Pi / 2));  // y becomes +z
    addCylinder(b, 0.12f, -4.0f, 0.82f, 6, false);
    MeshBuilder head;
    head.beginRange();
    head.setFrame(Frame::rotateX(Pi / 2));
    const float w = 1.03f * widen;
    addCompactLathe(head, {{0.0f, 0.8f}, {0.8f * w, 0.82f}, {0.85f * w, 0.9f}, {0.7f * w, 0.98f}, {0.0f, 1.0f}}, sides);
    head.endRange();
    appendTriangles(b, head, [](const Vector3& p0, const Vector3& p1, const Vector3& p2) {
        return seenFrom(PinViewElevation, p0, p1, p2);
    });
    b.setFrame(Frame());
}

// A sphere of radius 0.9 (times `widen`) about the origin, `rings` from pole to pole around y.
void addBead(MeshBuilder& b, int rings, int sides, float widen) {
    const float radius = 0.9f * widen;
    std::vector<ProfilePoint> sphere;
    for (int i = 0; i <= rings; ++i) {
        float a = -Pi / 2 + Pi * i / rings;
        sphere.push_back({i == 0 || i == rings ? 0.0f : radius * std::cos(a), radius * std::sin(a)});
    }
    addCompactLathe(b, sphere, sides, 1.0f / (Pi * radius));
}

// The pin-screen shapes. The pin programs lay their grid in the xy plane, two units from cell to cell,
// and push or stretch each shape along +z by what the capture saw; so every shape faces +z and fits a
// 1.8-unit cell. Range 0 a pin: a long shaft reaching back to z = -4 under a round head at z = 0.8 to
// 1; range 1 a sphere of radius 0.9 at the origin (scaled about it); range 2 a square box from z = 0
// to z = 1 (stretched along z); range 3 that box without its back. Ranges 4 and 5 are the pin and the
// sphere for cells only a few pixels wide on screen (PinShapes::FarCellPixels).
//
// Ten thousand of these stand in a grid a few pixels per cell even at full size, and drawing them is
// mostly their triangles: the shapes keep the fewest sides whose outline still stays within a
// fraction of a pixel of round. A head or sphere three pixels across with eight sides strays a tenth
// of a pixel from its circle, and where it closes on its axis it has one vertex, not a ring of them.
// Heads and spheres are a little wider than round ones would be, so that they cover as much of the
// screen as the finer shapes they stand for did (eight-sided heads as twelve, six-by-eight spheres as
// eight-by-twelve): a field of ten thousand shows its coverage as its brightness. The shaft keeps six
// sides: though it is thinner than a pixel, the raised shafts' glints are much of the field's light,
// and a square shaft, with fewer faces to catch them, dims it. Every camera looks at the board from
// well in front of it (PinViewElevation), so the faces that turn away from all of them (the flat
// underside of the head) are left out.
//
// Where a cell is at most FarCellPixels wide, a head is under four and a half pixels across and a
// pixel centre falls on each of its sixteen top band triangles only about one time in eight, yet
// each is set up and rasterised: the far pin's head has six sides, the far sphere is four rings by six
// (80 triangles down to 36), both widened so that the field keeps its brightness and the look of each
// cell.
MeshBuilder buildPinShapes() {
    MeshBuilder b;
    b.beginRange();
    addPin(b, 8, 1.0f);
    b.beginRange();
    addBead(b, 6, 8, 1.03f);
    b.beginRange();
    addBox(b, {-0.9f, -0.9f, 0.0f}, {0.9f, 0.9f, 1.0f});
    // Range 3: the same box without its face at z = 0, for pins standing on a floor that every camera
    // looks down on, where that face only ever points away.
    b.beginRange();
    const Vector3 lo(-0.9f, -0.9f, 0.0f), hi(0.9f, 0.9f, 1.0f), s = hi - lo;
    addPanel(b, {lo.x, lo.y, hi.z}, {s.x, 0, 0}, {0, s.y, 0});   // +z
    addPanel(b, {hi.x, lo.y, hi.z}, {0, 0, -s.z}, {0, s.y, 0});  // +x
    addPanel(b, {lo.x, lo.y, lo.z}, {0, 0, s.z}, {0, s.y, 0});   // -x
    addPanel(b, {lo.x, hi.y, hi.z}, {s.x, 0, 0}, {0, 0, -s.z});  // +y
    addPanel(b, {lo.x, lo.y, lo.z}, {s.x, 0, 0}, {0, 0, s.z});   // -y
    // Ranges 4 and 5: the far pin and sphere. A hexagon covers the octagon's area 4.3 % wider. A
    // four-ring, six-sided sphere would cover the finer one's 3 % wider, but its flatter facets send
    // less light back and a field of them is 1-2 % darker; 6 % wider (6 % more area) keeps the
    // field's brightness.
    b.beginRange();
    addPin(b, 6, 1.043f);
    b.beginRange();
    addBead(b, 4, 6, 1.03f * 1.06f);
    b.endRange();
    return b;
}

// The spike room: 80 × 80 units, 24 high, floor on y = 0. Range 0 floor, 1 walls, 2 ceiling, 3 trim.
MeshBuilder buildRoom() {
    MeshBuilder b;
    const float s = 40.0f, h = 24.0f, tpu = 0.125f;
    b.beginRange();
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 8; ++i) panelFacing(b, {-s + i * 10, 0, -s + k * 10}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0}, tpu);
    b.beginRange();
    for (int wall = 0; wall < 4; ++wall) {
        Frame f = Frame::rotateY(wall * Pi / 2);
        b.setFrame(f);
        for (int i = 0; i < 8; ++i) panelFacing(b, {-s + i * 10, 0, -s}, {10, 0, 0}, {0, h, 0}, {0, 0, 1}, tpu);
        // Pilasters stand out of the wall every 10 units.
        for (int i = 1; i < 8; ++i) addBox(b, {-s + i * 10 - 0.8f, 0, -s}, {-s + i * 10 + 0.8f, h, -s + 0.9f}, tpu);
    }
    b.setFrame(Frame());
    b.beginRange();
    panelFacing(b, {-s, h, -s}, {2 * s, 0, 0}, {0, 0, 2 * s}, {0, -1, 0}, tpu);
    for (int i = 1; i < 8; ++i) addBox(b, {-s, h - 1.2f, -s + i * 10 - 0.6f}, {s, h, -s + i * 10 + 0.6f}, tpu);
    b.beginRange();
    for (int wall = 0; wall < 4; ++wall) {
        b.setFrame(Frame::rotateY(wall * Pi / 2));
        addBevelBox(b, {-s, 0, -s}, {s, 0.8f, -s + 0.5f}, 0.1f, tpu);          // skirting
        addBevelBox(b, {-s, h - 2.0f, -s}, {s, h - 1.2f, -s + 0.7f}, 0.1f, tpu); // cornice
        for (int i = 1; i < 8; ++i) {
            addBevelBox(b, {-s + i * 10 - 1.0f, 0, -s}, {-s + i * 10 + 1.0f, 1.4f, -s + 1.2f}, 0.1f, tpu);
            addBevelBox(b, {-s + i * 10 - 1.0f, h - 3.0f, -s}, {-s + i * 10 + 1.0f, h - 1.2f, -s + 1.2f}, 0.1f, tpu);
        }
    }
    b.setFrame(Frame());
    b.endRange();
    return b;
}

// Range 0 a hexagonal prism (circumradius 1, corners on ±x, from y = 0 to y = 1, top mapped onto the hex
// tile pictures); range 1 a six-sided spike from y = 0 to y = 3. The prism has no bottom: the finale's
// prisms stand on y = 0 below cameras that never come down to the ground, and the tiles sink their
// foot into the terrain, so an underside would only ever be culled, and sixteen thousand of them
// are drawn.
MeshBuilder buildHexagon() {
    MeshBuilder b;
    b.beginRange();
    addPrism(b, 6, 1.0f, 0.0f, 1.0f, 0.0f, false);
    b.beginRange();
    addLathe(b, {{0.0f, 0.0f}, {0.35f, 0.0f}}, 6);
    addLathe(b, {{0.35f, 0.0f}, {0.3f, 0.4f}, {0.0f, 3.0f}}, 6);
    b.endRange();
    return b;
}

// A spiky sphere of radius 1 with 32 spikes; the glow shell is the same shape 15 % larger.
void addVirus(MeshBuilder& b, float scale) {
    Frame base = Frame::scale({scale, scale, scale});
    b.setFrame(base);
    // The body is lumpy: a sphere whose radius follows a few low harmonics.
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= 16; ++i) {
        float a = -Pi / 2 + Pi * i / 16;
        profile.push_back({std::cos(a), std::sin(a)});
    }
    profile.front().radius = profile.back().radius = 0.0f;
    uint32_t first = static_cast<uint32_t>(b.vertexCount());
    addLathe(b, profile, 24);
    for (size_t i = first; i < b.vertexCount(); ++i) {
        MeshVertex& v = b.vertexList()[i];
        Vector3 d = (v.position * (1.0f / scale)).normalized();
        float bump = 1.0f + 0.06f * std::sin(d.x * 7.0f) * std::sin(d.y * 6.0f + 1.0f) * std::sin(d.z * 5.0f + 2.0f);
        v.position = d * (bump * scale);
    }
    const int spikes = 32;
    for (int i = 0; i < spikes; ++i) {
        float y = 1.0f - 2.0f * (i + 0.5f) / spikes, r = std::sqrt(1.0f - y * y);
        float a = i * 2.39996323f;
        Vector3 d(std::cos(a) * r, y, std::sin(a) * r);
        b.setFrame(base * Frame::aligned(d * 0.9f, d));
        addCone(b, 0.13f, 0.0f, 0.65f, 8, false);
        addSphere(b, {0, 0.68f, 0}, 0.09f, 6, 8);
    }
    b.setFrame(Frame());
}

MeshBuilder buildVirus() {
    MeshBuilder b;
    b.beginRange();
    addVirus(b, 1.0f);
    b.beginRange();
    addVirus(b, 1.15f);
    b.endRange();
    return b;
}

// A rail segment five units long along z (the rail program maps x to the frame's side axis, y to up and
// z to forward), resting on y = 0: two rails half a unit either side of the centre on seven sleepers.
// The dark section lays one every two beats where its virus travels five units in two, so they join.
MeshBuilder buildRails() {
    const float halfLength = 2.5f;
    MeshBuilder b;
    b.beginRange();
    for (int s = -1; s <= 1; s += 2) {
        float x = s * 0.5f;
        addBox(b, {x - 0.08f, 0.0f, -halfLength}, {x + 0.08f, 0.04f, halfLength}, 1.0f);   // foot
        addBox(b, {x - 0.02f, 0.04f, -halfLength}, {x + 0.02f, 0.16f, halfLength}, 1.0f);  // web
        addBox(b, {x - 0.06f, 0.16f, -halfLength}, {x + 0.06f, 0.24f, halfLength}, 1.0f);  // head
    }
    for (int i = -3; i <= 3; ++i) addBevelBox(b, {-0.8f, -0.1f, i * 0.71f - 0.12f}, {0.8f, 0.0f, i * 0.71f + 0.12f}, 0.02f, 1.0f);
    b.endRange();
    return b;
}

// The sky: a hemisphere of radius 200 around the origin, seen from inside, with a skirt below the
// horizon. The texture is projected from above: the zenith at the centre of the picture, the horizon on
// the inscribed circle.
MeshBuilder buildDome() {
    MeshBuilder b;
    b.beginRange();
    const float radius = 200.0f;
    std::vector<ProfilePoint> profile;
    for (int i = 16; i >= 0; --i) {
        float a = Pi / 2 * i / 16;
        profile.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    profile.front().radius = 0.0f;
    profile.push_back({radius, -30.0f});
    uint32_t first = static_cast<uint32_t>(b.vertexCount());
    addLathe(b, profile, 48);
    for (size_t i = first; i < b.vertexCount(); ++i) {
        MeshVertex& v = b.vertexList()[i];
        Vector3 d = v.position.normalized();
        float r = std::fmin(std::acos(std::fmin(std::fmax(d.y, -1.0f), 1.0f)) / (Pi / 2) * 0.5f, 0.5f);
        float flat = std::hypot(d.x, d.z);
        v.u = 0.5f + (flat > 0 ? d.x / flat : 0.0f) * r;
        v.v = 0.5f + (flat > 0 ? -d.z / flat : 0.0f) * r;
    }
    b.endRange();
    return b;
}

// An abstract sculpture: a trefoil knot of polished tube on a stepped plinth, about 5 units tall.
MeshBuilder buildSculpture() {
    MeshBuilder b;
    b.beginRange();
    std::vector<Vector3> path;
    std::vector<float> radii;
    for (int i = 0; i <= 240; ++i) {
        float t = 2.0f * Pi * i / 240;
        Vector3 p(std::sin(t) + 2.0f * std::sin(2 * t), std::cos(t) - 2.0f * std::cos(2 * t), -std::sin(3 * t));
        path.push_back(Vector3(p.x * 0.7f, p.y * 0.7f + 3.2f, p.z * 0.7f));
        radii.push_back(0.28f + 0.1f * std::sin(3 * t));
    }
    addTube(b, path, radii, 16, false);
    addBevelBox(b, {-1.5f, 0.0f, -1.5f}, {1.5f, 0.4f, 1.5f}, 0.08f, 0.5f);
    addBevelBox(b, {-1.0f, 0.4f, -1.0f}, {1.0f, 0.8f, 1.0f}, 0.06f, 0.5f);
    addCylinder(b, 0.18f, 0.8f, 2.2f, 16);
    b.endRange();
    return b;
}

// The title blocks: seven boxes, one range each, all at the origin (the scene places them), standing on
// y = 0, 1.8 units on a side. Box i shows letter i of SELVARA on its front (+z) face; the other faces show
// the bare plate of the title picture.
MeshBuilder buildTitleBlocks() {
    MeshBuilder b;
    const float half = 0.9f, cell = 1.0f / TitleCells;
    for (int i = 0; i < 7; ++i) {
        b.beginRange();
        uint32_t first = static_cast<uint32_t>(b.vertexCount());
        addBox(b, {-half, 0.0f, -half}, {half, 2 * half, half});
        for (size_t k = first; k < b.vertexCount(); ++k) {
            MeshVertex& v = b.vertexList()[k];
            bool front = v.normal.z > 0.5f;
            float column = front ? static_cast<float>(i) : 7.0f;
            v.u = (column + v.u) * cell;
        }
    }
    b.endRange();
    return b;
}

}  // namespace

std::vector<NamedMesh> designMeshes() {
    std::vector<NamedMesh> list;
    list.push_back({"bell-1.rmsh", buildBell()});
    list.push_back({"box-1.rmsh", buildBoxes()});
    list.push_back({"cbells-1.rmsh", buildBellTower()});
    list.push_back({"pincushion_box-1.rmsh", buildPinShapes()});
    list.push_back({"proom-1.rmsh", buildRoom()});
    list.push_back({"wall-1.rmsh", buildWall()});
    list.push_back({"terrain-1.rmsh", buildTerrain()});
    list.push_back({"text-1.rmsh", buildText()});
    list.push_back({"hexagon-1.rmsh", buildHexagon()});
    list.push_back({"virus-1.rmsh", buildVirus()});
    list.push_back({"rails-1.rmsh", buildRails()});
    list.push_back({"pinnedyr-1.rmsh", buildAnimal()});
    list.push_back({"mirelingish_too-1.rmsh", buildCreature()});
    list.push_back({"dome-1.rmsh", buildDome()});
    list.push_back({"robot-1.rmsh", buildRobot()});
    list.push_back({"mogop-1.rmsh", buildSculpture()});
    list.push_back({"pbox-1.rmsh", buildPlainBox()});
    list.push_back({"pselvara1-1.rmsh", buildTitleBlocks()});
    for (NamedMesh& m : list) m.mesh.computeTangents();
    return list;
}

bool bakeMeshes(const std::string& dataDir) {
    for (const NamedMesh& m : designMeshes())
        if (!m.mesh.write(bakedPath(dataDir, MeshFolder) + m.name)) return false;
    return true;
}

}  // namespace selvara::bake
