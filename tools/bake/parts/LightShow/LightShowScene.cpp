#include "parts/LightShow/LightShowScene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "meshes/Terrain.h"
#include "parts/LightShow/LightShowTiming.h"
#include "scenes/Aim.h"

namespace selvara::bake::lightshow {

using greyfern::Vector3;

namespace {

constexpr double Pi = 3.14159265358979;
constexpr double TwoPi = 2.0 * Pi;
// The flock enters low in the west of the valley and flies east.
constexpr double LeadStartX = -100.0;
constexpr double CruiseSpeed = 2.3;  // units per scene beat
constexpr double RushPace = 6.0;
constexpr double RushAcceleration = 2.0;  // scene beats from cruise to rush
// Keys: the viruses every half scene beat, the cameras every quarter.
constexpr double VirusKeyStep = 0.5;
constexpr double CameraKeyStep = 0.25;
// No virus comes closer to the ground than this: its spikes reach 1.6 from its centre.
constexpr float VirusClearance = 2.0f;
// Cameras never come closer to the ground than this.
constexpr float CameraClearance = 1.6f;

double smooth(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double leadX(double tau) {
    const double rush = moments().rush;
    if (tau <= rush) return LeadStartX + CruiseSpeed * tau;
    // Speed rises linearly from cruise to rush pace, then holds.
    const double ramp = std::min(tau - rush, RushAcceleration);
    const double acceleration = (RushPace - CruiseSpeed) / RushAcceleration;
    double x = LeadStartX + CruiseSpeed * rush + CruiseSpeed * ramp + 0.5 * acceleration * ramp * ramp;
    if (tau > rush + RushAcceleration) x += RushPace * (tau - rush - RushAcceleration);
    return x;
}

// The flock's frame on the valley line: forward along it, side to its right, up.
struct Frame {
    Vector3 origin, forward, side, up{0.0f, 1.0f, 0.0f};
    Vector3 at(double f, double s, double u) const {
        return origin + forward * float(f) + side * float(s) + up * float(u);
    }
};

Frame leadFrame(double tau) {
    Frame frame;
    const float x = float(leadX(tau));
    frame.origin = Vector3(x, 0.0f, terrainRiverZ(x));
    const float slope = (terrainRiverZ(x + 0.5f) - terrainRiverZ(x - 0.5f)) / 1.0f;
    frame.forward = Vector3(1.0f, 0.0f, slope).normalized();
    frame.side = Vector3(-frame.forward.z, 0.0f, frame.forward.x);
    return frame;
}

// Offsets (forward, side, up) in the lead frame of each formation.
struct Offset {
    double f = 0.0, s = 0.0, u = 0.0;
};

Offset mix(const Offset& a, const Offset& b, double w) {
    return {a.f + (b.f - a.f) * w, a.s + (b.s - a.s) * w, a.u + (b.u - a.u) * w};
}

// Out of one point into a turning ring.
Offset bloom(int k, double tau) {
    const double r = 7.0 * (1.0 - std::exp(-tau / 1.6));
    const double a = TwoPi * k / VirusCount + 0.3 * tau;
    return {r * std::sin(a), r * std::cos(a), 0.9 * std::sin(2.0 * a + 0.5 * tau) * std::min(1.0, tau / 2.0)};
}

// Two strands of six braided round each other.
Offset weave(int k, double tau) {
    const int strand = k % 2, rank = k / 2;
    const double phase = 0.9 * tau + 0.8 * rank + Pi * strand;
    return {(2.5 - rank) * 3.4, 4.2 * std::sin(phase), 1.6 * std::cos(phase)};
}

// A tight turning ball.
Offset ball(int k, double tau) {
    const double y = 1.0 - 2.0 * (k + 0.5) / VirusCount, r = std::sqrt(1.0 - y * y);
    const double a = k * 2.39996323 + 1.2 * tau;
    return {2.1 * r * std::sin(a), 2.1 * r * std::cos(a), 2.1 * y};
}

// Three groups of four circling their own centres: one ahead in the valley, two behind on its slopes.
Offset split(int k, double tau) {
    const int group = k / 4, member = k % 4;
    const double turn = group == 1 ? 1.4 : -1.4;
    const double a = TwoPi * member / 4 + turn * tau;
    return {(group == 1 ? 3.0 : -4.0) + 2.6 * std::sin(a), (group - 1) * 12.0 + 2.6 * std::cos(a),
            0.6 * std::sin(2.0 * a)};
}

// Single file behind the head, swaying from slope to slope.
Offset snake(int k, double tau) {
    return {4.0 - 3.0 * k, 5.5 * std::sin(0.7 * tau - 0.55 * k), 0.8 * std::sin(1.1 * tau - 0.9 * k)};
}

// A wheel spinning flat over the valley floor.
Offset wheel(int k, double tau) {
    const double a = TwoPi * k / VirusCount + 1.3 * tau;
    return {8.0 * std::sin(a), 8.0 * std::cos(a), 1.0 * std::sin(3.0 * a)};
}

// The file wound into a turning corkscrew along the valley.
Offset helix(int k, double tau) {
    const double phase = 0.75 * k - 1.6 * tau;
    return {4.0 - 2.4 * k, 3.5 * std::cos(phase), 2.2 + 2.8 * std::sin(phase)};
}

// The wheel stood on edge across the valley: a hoop rolling round, seen through from behind.
Offset hoop(int k, double tau) {
    const double a = TwoPi * k / VirusCount + 1.3 * tau;
    return {0.0, 5.2 * std::cos(a), 3.0 + 3.0 * std::sin(a)};
}

// A spearhead: the tip, then pairs widening backwards.
Offset spear(int k, double) {
    const int row = (k + 1) / 2;
    const double side = k == 0 ? 0.0 : (k % 2 ? 1.0 : -1.0);
    return {6.0 - 2.6 * row, side * 1.9 * row, 0.25 * row};
}

// The choreography: each change is centred on its moment of the music and spans a few scene beats,
// most of them played in the slow motion that follows the crash.
Offset formation(int k, double tau) {
    const Moments m = moments();
    if (tau < m.converge - 3.0) return mix(bloom(k, tau), weave(k, tau), smooth(m.weave - 1.5, m.weave + 1.5, tau));
    if (tau < m.converge) return mix(weave(k, tau), ball(k, tau), smooth(m.converge - 3.0, m.converge, tau));
    if (tau < m.snake - 1.5) return mix(ball(k, tau), split(k, tau), smooth(m.converge, m.converge + 2.5, tau));
    // The second shot of each later phrase gets its own figure: the file winds into a corkscrew,
    // the wheel stands up into a hoop.
    const double coil = sceneTimeAt(cuts()[5].beat) - Start, stand = sceneTimeAt(cuts()[7].beat) - Start;
    if (tau < coil - 1.5) return mix(split(k, tau), snake(k, tau), smooth(m.snake - 1.5, m.snake + 2.5, tau));
    if (tau < m.wheel - 1.5) return mix(snake(k, tau), helix(k, tau), smooth(coil - 1.5, coil + 1.5, tau));
    if (tau < stand - 2.0) return mix(helix(k, tau), wheel(k, tau), smooth(m.wheel - 1.5, m.wheel + 2.5, tau));
    if (tau < m.rush - 0.5) return mix(wheel(k, tau), hoop(k, tau), smooth(stand - 2.0, stand + 0.5, tau));
    return mix(hoop(k, tau), spear(k, tau), smooth(m.rush - 0.5, m.rush + 1.5, tau));
}

float sceneBeat(double tau) { return float(Start + tau); }

}  // namespace

float groundBelow(float x, float z) {
    float height = terrainMeshHeight(x, z);
    const float radius = 2.0f;
    for (int i = 0; i < 8; ++i) {
        const float a = float(TwoPi) * float(i) / 8.0f;
        const float sx = std::clamp(x + radius * std::cos(a), -TerrainSize * 0.5f, TerrainSize * 0.5f - 0.01f);
        const float sz = std::clamp(z + radius * std::sin(a), -TerrainSize * 0.5f, TerrainSize * 0.5f - 0.01f);
        height = std::max(height, terrainMeshHeight(sx, sz));
    }
    return height;
}

Vector3 leadPosition(double tau) {
    Vector3 p = leadFrame(tau).origin;
    p.y = groundBelow(p.x, p.z) + Hover;
    return p;
}

Vector3 virusPosition(int k, double tau) {
    const Offset o = formation(k, tau);
    Vector3 p = leadFrame(tau).at(o.f, o.s, 0.0);
    p.y = groundBelow(p.x, p.z) + std::max(Hover + float(o.u), VirusClearance);
    return p;
}

Vector3 flockCentre(double tau) {
    Vector3 sum;
    for (int k = 0; k < VirusCount; ++k) sum = sum + virusPosition(k, tau);
    return sum * (1.0f / VirusCount);
}

void shotView(int shot, double tau, Vector3& eye, Vector3& target) {
    const double from = sceneTimeAt(cuts()[size_t(shot)].beat) - Start;
    const double to = sceneTimeAt(shotEnd(size_t(shot))) - Start;
    const double p = std::clamp((tau - from) / (to - from), 0.0, 1.0);
    Frame c = leadFrame(tau);
    c.origin = flockCentre(tau);
    auto orbit = [&](double angle, double radius, double height) {
        return c.at(std::sin(angle) * radius, std::cos(angle) * radius, height);
    };
    switch (shot) {
        case 0:  // Behind and above as the flock blooms out of its point.
            eye = c.at(-21.0 + 4.0 * p, 6.0 - 3.0 * p, 8.0 - 2.0 * p);
            target = c.at(2.0, 0.0, -0.5);
            break;
        case 1:  // Alongside the braid, low, looking across the valley.
            eye = c.at(-3.0 + 5.0 * p, 18.0 - 2.0 * p, 3.5);
            target = c.at(1.0, 0.0, -0.5);
            break;
        case 2:  // Ahead, flying backwards: the ball comes on and bursts.
            eye = c.at(13.0 + 2.0 * p, -2.0, 3.5);
            target = c.at(0.0, 0.0, 0.3);
            break;
        case 3:  // High behind, looking down on the lattices sweeping the slopes: far enough back that
                 // the three groups, 24 apart across the valley, all sit inside the frame.
            eye = c.at(-27.0, 3.0 - 6.0 * p, 21.0 + 3.0 * p);
            target = c.at(1.0, 0.0, 0.0);
            break;
        case 4:  // Low behind the file, along the string of lights.
            eye = c.at(-24.0, 2.5, 4.5);
            target = c.at(8.0, 0.0, 0.0);
            break;
        case 5:  // A crane round the flock, rising.
            eye = orbit(-0.4 + 1.2 * p, 22.0, 5.0 + 7.0 * p);
            target = c.origin;
            break;
        case 6:  // A fast orbit round the spinning wheel, outside its rim (radius 8) and above it.
            eye = orbit(2.2 + 3.0 * p, 21.0, 7.5);
            target = c.origin;
            break;
        case 7:  // Close chase behind the hoop, level with its centre, looking through it.
            eye = c.at(-20.0, -3.0 + 4.0 * p, 1.5);
            target = c.at(5.0, 0.0, 0.0);
            break;
        default: {  // The rush: a whip round from the spear's side to its heels, then low behind it.
            const double whip = smooth(0.0, 0.3, p);
            // The spear's rows reach 11.4 to each side: the orbit stays well outside them.
            eye = orbit(0.4 - 1.95 * whip, 19.0 - 3.0 * whip, 3.5);
            target = c.at(6.0 * whip, 0.0, -0.3);
            break;
        }
    }
    eye.y = std::max(eye.y, groundBelow(eye.x, eye.z) + CameraClearance);
}

namespace {

void addLeadPath(LwsWriter& scene, double end) {
    const int item = scene.addNullObject("flock");
    Curve channels[3];
    for (double tau = 0.0; tau <= end + 1e-9; tau += 1.0) {
        const Vector3 p = leadPosition(tau);
        channels[0].key(sceneBeat(tau), p.x, CurveShape::TCB);
        channels[1].key(sceneBeat(tau), p.y, CurveShape::TCB);
        channels[2].key(sceneBeat(tau), p.z, CurveShape::TCB);
    }
    for (int c = 0; c < 3; ++c) scene.setChannel(item, c, channels[c]);
}

void addViruses(LwsWriter& scene, double end) {
    for (int k = 0; k < VirusCount; ++k) {
        const int item = scene.addObjectLayer("objects/virus-1.rmsh", 1);
        Curve channels[6];
        // Each turns at its own pace, neighbours the other way round, and tumbles a little.
        const double spin = (k % 2 ? 1.0 : -1.0) * (0.45 + 0.04 * k);
        for (double tau = 0.0; tau <= end + 1e-9; tau += VirusKeyStep) {
            const Vector3 p = virusPosition(k, tau);
            const float values[6] = {p.x, p.y, p.z, float(spin * tau), float(0.35 * std::sin(0.25 * tau + k)), 0.0f};
            for (int c = 0; c < 6; ++c) channels[c].key(sceneBeat(tau), values[c], CurveShape::TCB);
        }
        for (int c = 0; c < 6; ++c) scene.setChannel(item, c, channels[c]);
    }
}

void addCameras(LwsWriter& scene) {
    for (const Cut& cut : cuts()) {
        const int item = scene.addCamera();
        // A little beyond both ends, so the camera is on its path for the motion blur's look back.
        const double from = sceneTimeAt(cut.beat) - Start - CameraKeyStep;
        const double to = sceneTimeAt(shotEnd(size_t(cut.camera))) - Start + CameraKeyStep;
        Curve channels[6];
        float lastHeading = 0.0f;
        bool first = true;
        for (double tau = from; tau <= to + 1e-9; tau += CameraKeyStep) {
            Vector3 eye, target;
            shotView(cut.camera, tau, eye, target);
            const Aim aim = aimAt(AimedItem::Camera, eye, target);
            float heading = aim.heading;
            // Continuous heading: no key swings the camera the long way round.
            while (!first && heading - lastHeading > float(Pi)) heading -= float(TwoPi);
            while (!first && heading - lastHeading < -float(Pi)) heading += float(TwoPi);
            lastHeading = heading;
            first = false;
            const float values[6] = {eye.x, eye.y, eye.z, heading, aim.pitch, 0.0f};
            for (int c = 0; c < 6; ++c) channels[c].key(sceneBeat(tau), values[c], CurveShape::TCB);
        }
        for (int c = 0; c < 6; ++c) scene.setChannel(item, c, channels[c]);
    }
}

// Night light, faint: the viruses' lattices are what lights the ground.
void addLights(LwsWriter& scene) {
    LwsLight moon;
    moon.name = "moon";
    moon.type = LwsLightType::Directional;
    moon.color[0] = 0.5f, moon.color[1] = 0.6f, moon.color[2] = 0.85f;
    moon.intensity = 0.22f;
    const int moonItem = scene.addLight(moon);
    const Aim moonAim = aimAt(AimedItem::DirectionalLight, Vector3(-60.0f, 80.0f, 70.0f), Vector3());
    scene.place(moonItem, -60.0f, 80.0f, 70.0f, moonAim.heading, moonAim.pitch);

    // A warm glow low from the east, where the flock is heading.
    LwsLight dusk;
    dusk.name = "dusk";
    dusk.type = LwsLightType::Directional;
    dusk.color[0] = 1.0f, dusk.color[1] = 0.68f, dusk.color[2] = 0.38f;
    dusk.intensity = 0.08f;
    const int duskItem = scene.addLight(dusk);
    const Aim duskAim = aimAt(AimedItem::DirectionalLight, Vector3(120.0f, 14.0f, -50.0f), Vector3());
    scene.place(duskItem, 120.0f, 14.0f, -50.0f, duskAim.heading, duskAim.pitch);
}

}  // namespace

LwsWriter designScene() {
    // Half a scene beat past the section's end, so the last frame is inside every path.
    const double end = moments().end + 0.5;
    LwsWriter scene;
    addLeadPath(scene, end);
    addViruses(scene, end);
    addCameras(scene);
    addLights(scene);
    return scene;
}

bool bakeScene(const std::string& dataDir) {
    std::error_code error;
    std::filesystem::create_directories(dataDir + "/scenes", error);
    return designScene().save(dataDir + "/scenes/lightshow.lws");
}

}  // namespace selvara::bake::lightshow
