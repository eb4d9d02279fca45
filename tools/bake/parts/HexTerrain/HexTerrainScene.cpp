#include "parts/HexTerrain/HexTerrainScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "demo/parts/HexTerrainItems.h"
#include "engine/core/Assert.h"
#include "engine/core/Vector3.h"
#include "parts/HexTerrain/HexTerrainTiming.h"
#include "parts/PartFiles.h"
#include "scenes/Aim.h"
#include "scenes/Shots.h"

namespace selvara::bake {

using greyfern::Vector3;
using namespace hexterrain;

namespace {

constexpr float Pi = 3.14159265f;
// The part's lens and the show's picture shape: where a point of the picture lies in the world.
constexpr float TanHalfFov = 0.41421356f;
constexpr float Aspect = 1.6f;

// The terrain (see meshes/Terrain.h) has a long valley in the south (x 8 to 32, z -115 to -76, floor
// at height 7 to 10, a high ridge to its west) and a shorter one south of the middle (x -40 to 0, z
// -32 to -8) under the western massif. The pin program lays its field of 48 x 30 units on the floor
// at the origin, pins rising along +y; the pin screen's null stands it up at the head of the long
// valley, facing down it (-z), 1.2 times its size: 58 units wide, 36 high, its middle at the height
// where its foot meets the ground.
const Vector3 PinScreenCentre{16.0f, 32.0f, -70.0f};
constexpr float PinScreenScale = 1.2f;

struct Shot {
    Vector3 fromEye, toEye;
    Vector3 fromTarget, toTarget;
};

// One per cut of the timing.
const Shot Shots[Cuts.size()] = {
    // Down the long southern valley, tiled from side to side; the waves of light cross it.
    {{22, 26, -126}, {20, 23, -110}, {18, 6, -84}, {16, 6, -70}},
    // West along the valley south of the middle, where the waves start, the massif behind it.
    {{22, 30, -26}, {14, 27, -36}, {-30, 8, -16}, {-36, 8, -22}},
    // The pin screen has risen at the head of the long valley: from down the valley, nearly straight
    // at it, pushing in.
    {{14, 30, -124}, {18, 29, -119}, {16, 33, -70}, {16, 33, -70}},
    // From the valley floor, looking up at the screen towering over the tiles.
    {{30, 15, -110}, {24, 16, -106}, {16, 36, -70}, {16, 36, -70}},
    // Low from the valley's eastern side, drifting across.
    {{36, 24, -118}, {30, 25, -116}, {14, 32, -70}, {18, 32, -70}},
    // From the western side while the section closes.
    {{4, 36, -122}, {8, 35, -120}, {20, 32, -70}, {20, 32, -70}},
};

// Where a light stands during a shot and where it is aimed, each moving from the first to the second.
struct LightPath {
    Vector3 from, to;
    Vector3 aimFrom, aimTo;
};

// The lattice falls from high above onto what the camera looks at.
const LightPath LatticeHigh[Cuts.size()] = {
    {{20, 60, -100}, {18, 60, -90}, {18, 6, -90}, {16, 6, -78}},
    {{-4, 64, -40}, {-12, 64, -46}, {-18, 6, -24}, {-24, 6, -30}},
    {{17, 70, -112}, {17, 70, -110}, {17, 30, -72}, {17, 30, -72}},
    {{24, 70, -112}, {20, 70, -110}, {14, 28, -72}, {16, 28, -72}},
    {{14, 70, -112}, {20, 70, -112}, {14, 30, -72}, {20, 30, -72}},
    {{10, 70, -112}, {12, 70, -108}, {18, 28, -72}, {18, 28, -72}},
};
// A second lattice rakes in low from the side: across the valley floor, then across the screen's pins.
const LightPath LatticeLow[Cuts.size()] = {
    {{-10, 40, -70}, {-10, 40, -62}, {22, 6, -96}, {20, 6, -86}},
    {{30, 26, -10}, {30, 26, -20}, {-20, 4, -24}, {-26, 4, -30}},
    {{60, 36, -86}, {60, 36, -84}, {16, 30, -72}, {16, 30, -72}},
    {{-12, 40, -92}, {-10, 40, -90}, {18, 30, -72}, {18, 30, -72}},
    {{60, 36, -86}, {60, 36, -84}, {16, 30, -72}, {20, 30, -72}},
    {{56, 36, -92}, {56, 36, -88}, {18, 28, -72}, {18, 28, -72}},
};
// A gold light travelling low over the tiles near the middle of the picture.
const LightPath Gold[Cuts.size()] = {
    {{14, 16, -100}, {22, 16, -86}, {}, {}},
    {{-8, 14, -18}, {-20, 14, -24}, {}, {}},
    {{8, 22, -86}, {26, 22, -86}, {}, {}},
    {{26, 22, -88}, {14, 22, -86}, {}, {}},
    {{26, 22, -86}, {8, 22, -86}, {}, {}},
    {{10, 22, -88}, {22, 22, -86}, {}, {}},
};
// A cold spot from behind the camera's shoulder that catches the tile edges and the pins.
const LightPath Rim[Cuts.size()] = {
    {{50, 40, -120}, {46, 40, -112}, {16, 6, -88}, {14, 6, -76}},
    {{60, 40, -30}, {56, 40, -40}, {-18, 6, -20}, {-24, 6, -28}},
    {{40, 50, -126}, {40, 50, -122}, {17, 30, -72}, {17, 30, -72}},
    {{70, 50, -110}, {66, 50, -104}, {16, 30, -72}, {16, 30, -72}},
    {{-4, 50, -126}, {0, 50, -124}, {16, 30, -72}, {20, 30, -72}},
    {{-20, 56, -116}, {-16, 56, -110}, {18, 30, -72}, {18, 30, -72}},
};

// The viruses' flights, a key every few beats, smooth through the keys: over the long valley, across
// to the valley in the middle, and from the pin screen's entrance in front of the screen. Each flight
// starts a few beats before the section, from the side, so that the first shot opens on viruses
// already drawing their trails across the valley.
struct Waypoint {
    double beat;
    Vector3 at;
};
const std::vector<Waypoint> VirusPaths[HexTerrainItems::VirusCount] = {
    {{492, {38, 26, -54}},
     {498, {16, 22, -66}},
     {503, {10, 15, -86}},
     {508, {24, 14, -100}},
     {513, {-10, 18, -62}},
     {518, {-8, 16, -28}},
     {523, {-30, 14, -14}},
     {528, {-16, 24, -80}},
     {532, {8, 32, -92}},
     {538, {32, 26, -100}},
     {544, {28, 34, -84}},
     {550, {6, 28, -96}},
     {556, {20, 36, -104}},
     {562, {36, 30, -90}}},
    {{494, {0, 24, -100}},
     {500, {30, 20, -116}},
     {505, {20, 14, -96}},
     {510, {-14, 15, -70}},
     {515, {-4, 17, -24}},
     {520, {-28, 14, -10}},
     {525, {-12, 18, -30}},
     {529, {-30, 16, -14}},
     {534, {34, 32, -96}},
     {540, {12, 36, -104}},
     {546, {2, 26, -88}},
     {552, {30, 30, -92}},
     {558, {14, 24, -106}},
     {562, {4, 30, -96}}},
};
constexpr float VirusScale = 1.6f;
// The viruses spin about their own axes, a turn every four bars.
constexpr float SpinPerBeat = 2.0f * Pi / 16.0f;

Vector3 lerp(const Vector3& a, const Vector3& b, float s) { return a + (b - a) * s; }


Vector3 shotEye(size_t shot, float s) { return lerp(Shots[shot].fromEye, Shots[shot].toEye, s); }
Vector3 shotTarget(size_t shot, float s) { return lerp(Shots[shot].fromTarget, Shots[shot].toTarget, s); }

void addPinScreen(LwsWriter& scene) {
    const int item = scene.addNullObject("pin_screen");
    GF_ASSERT(item == HexTerrainItems::PinScreen);
    // The field's pins rise along +y and its rows run along -z. A quarter turn of pitch tips the pins
    // onto -z and the rows upright; half a turn of heading then points the pins down the valley (-z)
    // with the rows still upright and the columns running along -x, which is the right hand of a
    // camera looking up the valley: the capture's picture lands on the screen the way round the
    // camera sees it.
    scene.place(item, PinScreenCentre.x, PinScreenCentre.y, PinScreenCentre.z, Pi, Pi / 2.0f);
    for (int c = Channel::ScaleX; c <= Channel::ScaleZ; ++c) scene.setChannel(item, c, Curve::constant(PinScreenScale));
}

// The animal bounds across the view of the camera on screen from the pin screen's entrance on: across
// the picture in each shot (left to right, then back), a bound every two beats, fourteen units from the
// eye, so that it fills a good part of the capture (a third of the picture's height is some thirty rows
// of pins). The capture maps the whole picture onto the whole screen, which fills most of the view
// of the cameras looking straight at it: the relief rises just behind where the animal passes.
void addAnimal(LwsWriter& scene) {
    const int item = scene.addObjectLayer("Objects/pinnedyr.lwo", 1);
    GF_ASSERT(item == HexTerrainItems::Animal);
    constexpr float Distance = 14.0f;
    constexpr float Row = 0.6f;
    constexpr float Bound = 0.1f;
    Curve channels[6];
    float lastHeading = 0.0f;
    bool first = true;
    int direction = 1;
    for (size_t i = 0; i < Cuts.size(); ++i) {
        if (Cuts[i].beat < PinScreen) continue;
        const double start = Cuts[i].beat;
        keyShot(channels, 6, start, cutEnd(i), End, first, &lastHeading, 3, [&](float s, double beat, float* v) {
            const Vector3 eye = shotEye(i, s);
            const Vector3 forward = (shotTarget(i, s) - eye).normalized();
            const Vector3 right = forward.cross(Vector3(0, 1, 0)).normalized();
            const Vector3 up = right.cross(forward);
            const double hop = std::fmod(beat - start, 2.0) / 2.0;
            const float run = float((beat - start) / (cutEnd(i) - start));
            const float across = direction > 0 ? 0.25f + 0.5f * run : 0.75f - 0.5f * run;
            const float row = Row + Bound * float(std::sin(Pi * hop));
            const Vector3 at = eye + forward * Distance + right * ((across - 0.5f) * 2.0f * TanHalfFov * Aspect * Distance) +
                               up * ((row - 0.5f) * 2.0f * TanHalfFov * Distance);
            // The model's nose is +x: turn it along the run, which puts its +z at (-run.z, 0, run.x).
            const Vector3 heading = right * float(direction);
            const Aim aim = aimAt(AimedItem::SpotLight, Vector3(), Vector3(-heading.z, 0.0f, heading.x));
            // Nose up as it leaves the ground, down as it lands.
            const float bank = -0.35f * float(std::cos(Pi * hop));
            const float values[6] = {at.x, at.y, at.z, aim.heading, 0.0f, bank};
            std::copy(values, values + 6, v);
        });
        first = false;
        direction = -direction;
    }
    for (int k = 0; k < 6; ++k) scene.setChannel(item, k, channels[k]);
}

void addCameras(LwsWriter& scene) {
    for (int c = 0; c < CameraCount; ++c) {
        const int item = scene.addCamera();
        Curve channels[6];
        float lastHeading = 0.0f;
        bool first = true;
        for (size_t i = 0; i < Cuts.size(); ++i) {
            if (Cuts[i].camera != c) continue;
            keyShot(channels, 6, Cuts[i].beat, cutEnd(i), End, first, &lastHeading, 3, [&](float s, double, float* v) {
                const Vector3 eye = shotEye(i, s);
                const Aim aim = aimAt(AimedItem::Camera, eye, shotTarget(i, s));
                const float values[6] = {eye.x, eye.y, eye.z, aim.heading, aim.pitch, 0.0f};
                std::copy(values, values + 6, v);
            });
            first = false;
        }
        for (int k = 0; k < 6; ++k) scene.setChannel(item, k, channels[k]);
    }
}

void animateLight(LwsWriter& scene, int item, const LightPath* paths, bool aimed, AimedItem kind) {
    Curve channels[6];
    float lastHeading = 0.0f;
    for (size_t i = 0; i < Cuts.size(); ++i) {
        const LightPath& path = paths[i];
        keyShot(channels, aimed ? 6 : 3, Cuts[i].beat, cutEnd(i), End, i == 0, &lastHeading, aimed ? 3 : -1,
                [&](float s, double, float* v) {
                    const Vector3 at = lerp(path.from, path.to, s);
                    const Aim aim = aimed ? aimAt(kind, at, lerp(path.aimFrom, path.aimTo, s)) : Aim{};
                    const float values[6] = {at.x, at.y, at.z, aim.heading, aim.pitch, 0.0f};
                    std::copy(values, values + 6, v);
                });
    }
    for (int k = 0; k < (aimed ? 6 : 3); ++k) scene.setChannel(item, k, channels[k]);
}

// Steady through the shots with a lift on every cut; the pin screen's entrance hits hardest. From the
// entrance on the level is `screenLevel`.
Curve intensity(float level, float screenLevel) {
    Curve curve;
    curve.key(Start, level * 1.3f).ease(Start + 2.0, level);
    for (size_t i = 1; i < Cuts.size(); ++i) {
        const double beat = Cuts[i].beat;
        const float before = beat > PinScreen ? screenLevel : level;
        const float after = beat >= PinScreen ? screenLevel : level;
        const float lift = beat == PinScreen ? 1.3f : 1.2f;
        curve.key(beat - 0.01, before).key(beat, after * lift).ease(beat + 2.0, after);
    }
    return curve;
}

Curve intensity(float level) { return intensity(level, level); }

// A virus's path channels (smooth through the waypoints) and, for the virus itself, its spin and size.
void flyVirus(LwsWriter& scene, int item, int virus, bool body) {
    Curve x, y, z;
    for (const Waypoint& w : VirusPaths[virus]) {
        x.key(w.beat, w.at.x, CurveShape::TCB);
        y.key(w.beat, w.at.y, CurveShape::TCB);
        z.key(w.beat, w.at.z, CurveShape::TCB);
    }
    scene.setChannel(item, Channel::X, x);
    scene.setChannel(item, Channel::Y, y);
    scene.setChannel(item, Channel::Z, z);
    if (!body) return;
    const double t0 = VirusPaths[virus].front().beat, t1 = VirusPaths[virus].back().beat;
    const float turns = (virus == 0 ? 1.0f : -1.0f) * SpinPerBeat * float(t1 - t0);
    scene.setChannel(item, Channel::Heading, Curve().key(t0, 0.0f).key(t1, turns));
    scene.setChannel(item, Channel::Bank, Curve().key(t0, 0.3f).key(t1, 0.3f + 0.5f * turns));
    for (int c = Channel::ScaleX; c <= Channel::ScaleZ; ++c) scene.setChannel(item, c, Curve::constant(VirusScale));
}

void addLights(LwsWriter& scene) {
    const float virus[3] = {0.8f, 0.9f, 1.0f};
    const float gold[3] = {1.0f, 0.72f, 0.38f};

    // From the south-east, behind the cameras of the valleys and onto the pin screen's face; brighter
    // on the screen, whose relief reads only where light rakes it.
    LwsLight moon;
    moon.name = "moon";
    moon.type = LwsLightType::Directional;
    moon.color[0] = 0.45f, moon.color[1] = 0.55f, moon.color[2] = 0.8f;
    moon.intensityCurve = intensity(0.6f, 1.0f);
    const Aim down = aimAt(AimedItem::DirectionalLight, Vector3(), Vector3(-0.5f, -0.75f, 0.45f));
    scene.place(scene.addLight(moon), 0.0f, 80.0f, 0.0f, down.heading, down.pitch);

    // Spot lights: the part's light-type map makes projectors of the lattice image of them.
    LwsLight latticeHigh;
    latticeHigh.name = "lattice_high";
    latticeHigh.type = LwsLightType::Spot;
    std::copy(virus, virus + 3, latticeHigh.color);
    latticeHigh.range = 110.0f;
    latticeHigh.coneAngle = 36.0f;
    latticeHigh.edgeAngle = 8.0f;
    latticeHigh.intensityCurve = intensity(1.15f);
    animateLight(scene, scene.addLight(latticeHigh), LatticeHigh, true, AimedItem::ProjectorLight);

    LwsLight latticeLow = latticeHigh;
    latticeLow.name = "lattice_low";
    latticeLow.range = 90.0f;
    latticeLow.coneAngle = 30.0f;
    latticeLow.intensityCurve = intensity(0.9f, 1.2f);
    animateLight(scene, scene.addLight(latticeLow), LatticeLow, true, AimedItem::ProjectorLight);

    LwsLight glint;
    glint.name = "gold";
    glint.type = LwsLightType::Point;
    std::copy(gold, gold + 3, glint.color);
    glint.range = 40.0f;
    glint.intensityCurve = intensity(1.0f);
    animateLight(scene, scene.addLight(glint), Gold, false, AimedItem::SpotLight);

    LwsLight rim = latticeHigh;
    rim.name = "rim";
    rim.color[0] = 0.7f, rim.color[1] = 0.8f, rim.color[2] = 1.0f;
    rim.range = 120.0f;
    rim.coneAngle = 28.0f;
    rim.intensityCurve = intensity(0.9f);
    animateLight(scene, scene.addLight(rim), Rim, true, AimedItem::ProjectorLight);
}

}  // namespace

LwsWriter designHexTerrainScene() {
    LwsWriter scene;
    addPinScreen(scene);
    addAnimal(scene);
    addCameras(scene);
    addLights(scene);

    GF_ASSERT(scene.itemCount() == HexTerrainItems::FirstVirus);
    for (int k = 0; k < HexTerrainItems::VirusCount; ++k)
        flyVirus(scene, scene.addObjectLayer("Objects/virus.lwo", 1), k, true);

    LwsLight carried;
    carried.type = LwsLightType::Cube;
    carried.color[0] = 0.8f, carried.color[1] = 0.9f, carried.color[2] = 1.0f;
    carried.range = 30.0f;
    carried.intensityCurve = intensity(1.15f);
    for (int k = 0; k < HexTerrainItems::VirusCount; ++k) {
        carried.name = "virus_light_" + std::to_string(k);
        flyVirus(scene, scene.addLight(carried), k, false);
    }
    return scene;
}

bool bakeHexTerrainScene(const std::string& dataDir) {
    return savePartScene(designHexTerrainScene(), dataDir, PartId::HexTerrain);
}

}  // namespace selvara::bake
