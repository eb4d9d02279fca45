#include <cmath>

#include "common/Shapes.h"
#include "meshes/Meshes.h"

namespace selvara::bake {

namespace {
constexpr float Pi = 3.14159265f;

// Outer profile of the bell, rim to crown: a flared lip, a long waist and a rounded shoulder.
const std::vector<ProfilePoint> OuterProfile = {
    {1.00f, 0.00f}, {1.02f, 0.06f}, {0.97f, 0.16f}, {0.86f, 0.34f}, {0.74f, 0.60f},
    {0.66f, 0.90f}, {0.62f, 1.20f}, {0.60f, 1.42f}, {0.55f, 1.60f}, {0.42f, 1.74f},
    {0.22f, 1.82f}, {0.00f, 1.84f}};

float outerRadiusAt(float y) {
    for (size_t i = 0; i + 1 < OuterProfile.size(); ++i)
        if (y <= OuterProfile[i + 1].y) {
            float t = (y - OuterProfile[i].y) / (OuterProfile[i + 1].y - OuterProfile[i].y);
            return OuterProfile[i].radius + (OuterProfile[i + 1].radius - OuterProfile[i].radius) * t;
        }
    return 0.0f;
}
}  // namespace

void addBellBody(MeshBuilder& b) {
    addLathe(b, OuterProfile, 48, 2.0f, 0.5f);
    // Inside: the same shape 7 % smaller, walked the other way so it faces inwards.
    std::vector<ProfilePoint> inner;
    for (auto it = OuterProfile.rbegin(); it != OuterProfile.rend(); ++it) inner.push_back({it->radius * 0.93f, it->y * 0.95f});
    inner.back().y = 0.0f;
    addLathe(b, inner, 48, 2.0f, 0.5f);
    addLathe(b, {{0.93f, 0.0f}, {1.0f, 0.0f}}, 48);  // the lip
}

void addBellCrown(MeshBuilder& b) {
    Frame saved = b.frame();
    addCylinder(b, 0.12f, 1.80f, 2.02f, 16);
    // A loop standing upright, for hanging.
    b.setFrame(saved * Frame::translate({0, 2.22f, 0}) * Frame::rotateX(Pi / 2));
    addTorus(b, 0.20f, 0.055f, 24, 10);
    b.setFrame(saved);
}

void addBellRing(MeshBuilder& b, int ring) {
    static const float Heights[3] = {0.14f, 0.62f, 1.36f};
    float y = Heights[ring];
    Frame saved = b.frame();
    b.setFrame(saved * Frame::translate({0, y, 0}));
    addTorus(b, outerRadiusAt(y) + 0.005f, 0.035f + 0.01f * (2 - ring), 48, 8);
    b.setFrame(saved);
}

MeshBuilder buildBell() {
    MeshBuilder b;
    b.beginRange();
    addBellBody(b);
    b.beginRange();
    addBellCrown(b);
    for (int ring = 0; ring < 3; ++ring) {
        b.beginRange();
        addBellRing(b, ring);
    }
    // Spikes: a crown of thorns around the waist, pointing out and slightly down.
    b.beginRange();
    Frame saved = b.frame();
    for (int i = 0; i < 12; ++i) {
        float a = 2.0f * Pi * i / 12 + 0.13f;
        Vector3 out(std::cos(a), -0.25f, std::sin(a));
        float y = 0.95f;
        b.setFrame(Frame::aligned({std::cos(a) * outerRadiusAt(y) * 0.95f, y, std::sin(a) * outerRadiusAt(y) * 0.95f}, out));
        addCone(b, 0.07f, 0.0f, 0.55f, 10);
    }
    b.setFrame(saved);
    b.endRange();
    return b;
}

MeshBuilder buildBellTower() {
    MeshBuilder b;
    // The tower stands behind the bell part's pin screen (the plane z = 0, 15 high about the origin):
    // its feet below the screen's bottom edge, its bell chamber above the top edge.
    const Frame place = Frame::translate({0, -9.0f, -14.0f}) * Frame::scale({2.5f, 2.5f, 2.5f});
    b.setFrame(place);
    b.beginRange();
    const float hx = 5.0f, hz = 2.0f, top = 10.0f, t = 0.35f;
    const float tex = 0.5f;
    // Four posts, two beams along the top, cross-ties and diagonal braces.
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2) addBevelBox(b, {sx * hx - t, 0, sz * hz - t}, {sx * hx + t, top, sz * hz + t}, 0.05f, tex);
    for (int sz = -1; sz <= 1; sz += 2) addBevelBox(b, {-hx - t, top, sz * hz - t}, {hx + t, top + 2 * t, sz * hz + t}, 0.05f, tex);
    for (int sx = -1; sx <= 1; sx += 2) addBevelBox(b, {sx * hx - t, top, -hz - t}, {sx * hx + t, top + 2 * t, hz + t}, 0.05f, tex);
    for (int i = -1; i <= 1; ++i) addBevelBox(b, {i * 2.6f - 0.25f, top - 0.5f, -hz}, {i * 2.6f + 0.25f, top, hz}, 0.04f, tex);
    for (int sz = -1; sz <= 1; sz += 2)
        for (int sx = -1; sx <= 1; sx += 2) {
            // A brace from a post's foot area up to the beam, rotated about z.
            float length = std::hypot(hx * 0.55f, top * 0.5f);
            float angle = std::atan2(top * 0.5f, hx * 0.55f);
            Frame brace = Frame::translate({sx * hx * 0.72f, top * 0.72f, sz * hz}) * Frame::rotateZ(sx > 0 ? Pi - angle : angle);
            b.setFrame(place * brace);
            addBox(b, {-length * 0.5f, -0.15f, -0.15f}, {length * 0.5f, 0.15f, 0.15f}, tex);
        }
    b.setFrame(place);
    b.beginRange();
    // Three bells of falling size hang under the cross-ties.
    const float sizes[3] = {1.25f, 1.0f, 0.8f};
    for (int i = -1; i <= 1; ++i) {
        float s = sizes[i + 1];
        b.setFrame(place * Frame::translate({i * 2.6f, top - 0.5f - 2.3f * s, 0}) * Frame::scale({s, s, s}));
        addBellBody(b);
        addBellCrown(b);
        for (int ring = 0; ring < 3; ++ring) addBellRing(b, ring);
        // The clapper.
        addCylinder(b, 0.03f, 0.4f, 1.7f, 8);
        addSphere(b, {0, 0.35f, 0}, 0.13f, 8, 12);
    }
    b.setFrame(place);
    b.endRange();
    return b;
}

}  // namespace selvara::bake
