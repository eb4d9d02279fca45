#include "parts/HexTerrain/HexTerrainScene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/core/Vector3.h"
#include "parts/HexTerrain/HexTerrainTiming.h"
#include "scenes/Aim.h"

namespace selvara::bake {

using greyfern::Vector3;
using namespace hexterrain;

namespace {

constexpr double kPi = 3.14159265358979;
// The part's lens and the show's picture shape: where a point of the screen lies in the world.
constexpr float kTanHalfFov = 0.41421356f;
constexpr float kAspect = 1.6f;

// The terrain (see meshes/Terrain.h): the tiled valley south of the origin (x -40 to 0, z -32 to -8,
// heights 4 to 13) under the western massif (up to 53); the ridge north of the origin (x -24 to 40,
// z 8 to 72, up to 48); low pockets either side of it. The pin screen stands in the plane z = 0,
// centred on the origin, its pins rising towards +z, so the shots from beat 530 look at it from the
// north, over the ridge.
struct Shot {
    Vector3 fromEye, toEye;
    Vector3 fromTarget, toTarget;
};

// One per cut of the timing.
const Shot kShots[kCuts.size()] = {
    // Down the long southern valley, tiled from side to side; the waves of light cross it.
    {{22, 26, -126}, {20, 23, -110}, {18, 6, -84}, {16, 6, -70}},
    // West along the valley south of the middle, where the waves start, the massif behind it.
    {{22, 30, -26}, {14, 27, -36}, {-30, 8, -16}, {-36, 8, -22}},
    // The pin screen from far up the ridge, spikes on the slope below, the sky above the screen.
    {{10, 72, 104}, {-6, 70, 100}, {0, 42, 0}, {-4, 42, 0}},
    // From above the western pocket, across the screen.
    {{-78, 70, 72}, {-68, 72, 78}, {-8, 40, 0}, {-2, 40, 0}},
    // Back up the ridge, drifting the other way.
    {{-12, 74, 102}, {8, 72, 100}, {-4, 42, 0}, {4, 42, 0}},
    // From above the eastern pocket while the section closes.
    {{80, 72, 70}, {70, 74, 78}, {8, 40, 0}, {2, 40, 0}},
};

// Where a light stands during a shot and where it is aimed, each moving from the first to the second.
struct LightPath {
    Vector3 from, to;
    Vector3 aimFrom, aimTo;
};

// The lattice falls from high above onto what the camera looks at.
const LightPath kLatticeHigh[kCuts.size()] = {
    {{20, 60, -100}, {18, 60, -90}, {18, 6, -90}, {16, 6, -78}},
    {{-4, 64, -40}, {-12, 64, -46}, {-18, 6, -24}, {-24, 6, -30}},
    {{0, 70, 40}, {-4, 70, 40}, {0, 34, 4}, {-4, 34, 4}},
    {{-30, 70, 40}, {-26, 70, 36}, {-12, 30, 4}, {-6, 30, 4}},
    {{-4, 70, 40}, {4, 70, 40}, {-4, 34, 4}, {6, 34, 4}},
    {{30, 70, 40}, {26, 70, 36}, {10, 30, 4}, {4, 30, 4}},
};
// A second lattice rakes in low from the side.
const LightPath kLatticeLow[kCuts.size()] = {
    {{-10, 40, -70}, {-10, 40, -62}, {22, 6, -96}, {20, 6, -86}},
    {{30, 26, -10}, {30, 26, -20}, {-20, 4, -24}, {-26, 4, -30}},
    {{40, 46, 30}, {40, 46, 26}, {0, 30, 6}, {-6, 30, 6}},
    {{-60, 40, 20}, {-60, 40, 16}, {-10, 26, 10}, {-4, 26, 10}},
    {{-40, 46, 30}, {-40, 46, 26}, {-2, 30, 6}, {6, 30, 6}},
    {{60, 40, 20}, {60, 40, 16}, {10, 26, 10}, {4, 26, 10}},
};
// A gold light travelling low over the tiles near the middle of the picture.
const LightPath kGold[kCuts.size()] = {
    {{14, 16, -100}, {22, 16, -86}, {}, {}},
    {{-8, 14, -18}, {-20, 14, -24}, {}, {}},
    {{-8, 44, 18}, {8, 44, 18}, {}, {}},
    {{-26, 36, 20}, {-18, 38, 16}, {}, {}},
    {{8, 44, 18}, {-8, 44, 18}, {}, {}},
    {{26, 36, 20}, {18, 38, 16}, {}, {}},
};
// A cold spot from behind the camera's shoulder that catches the tile edges and the pins.
const LightPath kRim[kCuts.size()] = {
    {{50, 40, -120}, {46, 40, -112}, {16, 6, -88}, {14, 6, -76}},
    {{60, 40, -30}, {56, 40, -40}, {-18, 6, -20}, {-24, 6, -28}},
    {{20, 62, 70}, {14, 62, 70}, {0, 36, 0}, {-4, 36, 0}},
    {{-60, 56, 66}, {-56, 56, 60}, {-8, 32, 0}, {-2, 32, 0}},
    {{-14, 62, 70}, {-20, 62, 70}, {-4, 36, 0}, {6, 36, 0}},
    {{64, 56, 66}, {60, 56, 60}, {8, 32, 0}, {2, 32, 0}},
};

// The viruses' flights, key every few beats, smooth through the keys. Until the pin screen they weave
// over the valley; from beat 530 they cross the ridge and circle in front of the screen.
struct Waypoint {
    double beat;
    Vector3 at;
};
const std::vector<Waypoint> kVirusPaths[kVirusCount] = {
    {{498, {16, 22, -66}},
     {503, {10, 15, -86}},
     {508, {24, 14, -100}},
     {513, {18, 17, -78}},
     {518, {-8, 16, -28}},
     {523, {-30, 14, -14}},
     {527, {-30, 30, -6}},
     {532, {-14, 48, 24}},
     {538, {10, 52, 18}},
     {544, {22, 48, 30}},
     {550, {4, 50, 36}},
     {556, {-18, 46, 22}},
     {562, {-30, 48, 12}}},
    {{500, {30, 20, -116}},
     {505, {20, 14, -96}},
     {510, {8, 15, -82}},
     {515, {4, 30, -50}},
     {520, {-28, 14, -10}},
     {525, {-12, 18, -30}},
     {529, {16, 34, -4}},
     {534, {18, 46, 28}},
     {540, {-8, 50, 32}},
     {546, {-24, 46, 18}},
     {552, {-4, 52, 14}},
     {558, {20, 48, 26}},
     {562, {30, 50, 32}}},
};
constexpr float kVirusScale = 1.6f;
// The viruses spin about their own axes, a turn every four bars.
constexpr double kSpinPerBeat = 2.0 * kPi / 16.0;

// Motion that never stops dead: half linear, half eased.
float ease(double t) {
    double s = t * t * (3.0 - 2.0 * t);
    return float(0.5 * t + 0.5 * s);
}

Vector3 lerp(const Vector3& a, const Vector3& b, float s) { return a + (b - a) * s; }

// Keys from `start` to just before `end` every half beat (to `end` itself at the section's end); the
// first key of a shot after the item's first is a step, so the item jumps at the cut. `sample` fills
// the channel values for the shot's progress s (eased) and the beat.
template <class Sample>
void keyShot(Curve* channels, int channelCount, double start, double end, bool first, float* lastHeading,
             int headingChannel, Sample sample) {
    const double last = end < kEnd ? end - 0.01 : end;
    for (double beat = start; beat <= last + 1e-9; beat = std::min(beat + 0.5, beat < last ? last : beat + 1.0)) {
        const double t = std::clamp((beat - start) / (end - start), 0.0, 1.0);
        float values[6] = {};
        sample(ease(t), beat, values);
        if (headingChannel >= 0) {
            // Keep the heading continuous so no key swings the item the long way round.
            float& h = values[headingChannel];
            while (h - *lastHeading > float(kPi)) h -= float(2.0 * kPi);
            while (h - *lastHeading < -float(kPi)) h += float(2.0 * kPi);
            *lastHeading = h;
        }
        for (int k = 0; k < channelCount; ++k) {
            if (beat == start && !first) channels[k].step(beat, values[k]);
            else channels[k].key(beat, values[k]);
        }
    }
}

Vector3 shotEye(size_t shot, float s) { return lerp(kShots[shot].fromEye, kShots[shot].toEye, s); }
Vector3 shotTarget(size_t shot, float s) { return lerp(kShots[shot].fromTarget, kShots[shot].toTarget, s); }

void addCameras(LwsWriter& scene) {
    for (int c = 0; c < kCameraCount; ++c) {
        const int item = scene.addCamera();
        Curve channels[6];
        float lastHeading = 0.0f;
        bool first = true;
        for (size_t i = 0; i < kCuts.size(); ++i) {
            if (kCuts[i].camera != c) continue;
            keyShot(channels, 6, kCuts[i].beat, cutEnd(i), first, &lastHeading, 3, [&](float s, double, float* v) {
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

// The animal bounds across the active camera's view from the pin screen's entrance on: across the
// picture in each shot (left to right, then back), a bound every two beats, close to the eye (so that
// it fills a good part of the capture: a third of the picture's height is some thirty pins) and above
// the middle of the picture. The capture maps the whole picture onto the whole pin screen, which from
// a hundred units away is larger than the part of it the camera sees; a figure a little above the
// middle of the picture rises from the screen just above the ridge.
void addAnimal(LwsWriter& scene) {
    const int item = scene.addObjectLayer("Objects/pinnedyr.lwo", 1);
    constexpr float kDistance = 16.0f;
    constexpr float kRow = 0.64f;
    constexpr float kBound = 0.06f;
    Curve channels[6];
    float lastHeading = 0.0f;
    bool first = true;
    int direction = 1;
    for (size_t i = 0; i < kCuts.size(); ++i) {
        if (kCuts[i].beat < kPinScreen) continue;
        const double start = kCuts[i].beat;
        keyShot(channels, 6, start, cutEnd(i), first, &lastHeading, 3, [&](float s, double beat, float* v) {
            const Vector3 eye = shotEye(i, s);
            const Vector3 forward = (shotTarget(i, s) - eye).normalized();
            const Vector3 right = forward.cross(Vector3(0, 1, 0)).normalized();
            const Vector3 up = right.cross(forward);
            const double hop = std::fmod(beat - start, 2.0) / 2.0;
            const float run = float((beat - start) / (cutEnd(i) - start));
            const float across = direction > 0 ? 0.2f + 0.6f * run : 0.8f - 0.6f * run;
            const float row = kRow + kBound * float(std::sin(kPi * hop));
            const Vector3 at = eye + forward * kDistance + right * ((across - 0.5f) * 2.0f * kTanHalfFov * kAspect * kDistance) +
                               up * ((row - 0.5f) * 2.0f * kTanHalfFov * kDistance);
            // The model's nose is +x: turn it along the run, which puts its +z at (-run.z, 0, run.x).
            const Vector3 heading = right * float(direction);
            const Aim aim = aimAt(AimedItem::SpotLight, Vector3(), Vector3(-heading.z, 0.0f, heading.x));
            // Nose up as it leaves the ground, down as it lands.
            const float bank = -0.35f * float(std::cos(kPi * hop));
            const float values[6] = {at.x, at.y, at.z, aim.heading, 0.0f, bank};
            std::copy(values, values + 6, v);
        });
        first = false;
        direction = -direction;
    }
    for (int k = 0; k < 6; ++k) scene.setChannel(item, k, channels[k]);
}

void animateLight(LwsWriter& scene, int item, const LightPath* paths, bool aimed, AimedItem kind) {
    Curve channels[6];
    float lastHeading = 0.0f;
    for (size_t i = 0; i < kCuts.size(); ++i) {
        const LightPath& path = paths[i];
        keyShot(channels, aimed ? 6 : 3, kCuts[i].beat, cutEnd(i), i == 0, &lastHeading, aimed ? 3 : -1,
                [&](float s, double, float* v) {
                    const Vector3 at = lerp(path.from, path.to, s);
                    const Aim aim = aimed ? aimAt(kind, at, lerp(path.aimFrom, path.aimTo, s)) : Aim{};
                    const float values[6] = {at.x, at.y, at.z, aim.heading, aim.pitch, 0.0f};
                    std::copy(values, values + 6, v);
                });
    }
    for (int k = 0; k < (aimed ? 6 : 3); ++k) scene.setChannel(item, k, channels[k]);
}

// Full strength through the shots with a lift on every cut; the pin screen's entrance hits hardest.
Curve intensity(float level) {
    Curve curve;
    curve.key(kStart, level * 1.3f).ease(kStart + 2.0, level);
    for (size_t i = 1; i < kCuts.size(); ++i) {
        const double beat = kCuts[i].beat;
        const float lift = beat == kPinScreen ? 1.8f : 1.3f;
        curve.key(beat - 0.01, level).key(beat, level * lift).ease(beat + 2.0, level);
    }
    return curve;
}

// A virus's path channels (smooth through the waypoints), its spin and its size.
void flyVirus(LwsWriter& scene, int item, int virus, bool spin) {
    Curve x, y, z, heading, bank;
    for (const Waypoint& w : kVirusPaths[virus]) {
        x.key(w.beat, w.at.x, CurveShape::TCB);
        y.key(w.beat, w.at.y, CurveShape::TCB);
        z.key(w.beat, w.at.z, CurveShape::TCB);
    }
    scene.setChannel(item, Channel::X, x);
    scene.setChannel(item, Channel::Y, y);
    scene.setChannel(item, Channel::Z, z);
    if (!spin) return;
    const double t0 = kVirusPaths[virus].front().beat, t1 = kVirusPaths[virus].back().beat;
    const double sense = virus == 0 ? 1.0 : -1.0;
    heading.key(t0, 0.0f).key(t1, float(sense * kSpinPerBeat * (t1 - t0)));
    bank.key(t0, 0.3f).key(t1, float(0.3 + 0.5 * sense * kSpinPerBeat * (t1 - t0)));
    scene.setChannel(item, Channel::Heading, heading);
    scene.setChannel(item, Channel::Bank, bank);
    for (int c = Channel::ScaleX; c <= Channel::ScaleZ; ++c) scene.setChannel(item, c, Curve::constant(kVirusScale));
}

}  // namespace

LwsWriter designHexTerrainScene() {
    LwsWriter scene;
    scene.place(scene.addNullObject("terrain"), 0.0f, 0.0f, 0.0f);
    addAnimal(scene);
    addCameras(scene);

    const float virus[3] = {0.8f, 0.9f, 1.0f};
    const float gold[3] = {1.0f, 0.72f, 0.38f};

    LwsLight moon;
    moon.name = "moon";
    moon.type = LwsLightType::Directional;
    moon.color[0] = 0.45f, moon.color[1] = 0.55f, moon.color[2] = 0.8f;
    // Brighter on the pin screen, whose relief reads only where light rakes it.
    moon.intensityCurve = intensity(0.6f);
    moon.intensityCurve.keys.erase(std::remove_if(moon.intensityCurve.keys.begin(), moon.intensityCurve.keys.end(),
                                                  [](const CurveKey& k) { return k.beat >= kPinScreen; }),
                                   moon.intensityCurve.keys.end());
    moon.intensityCurve.key(kPinScreen - 0.01, 0.6f).key(kPinScreen, 1.6f).ease(kPinScreen + 2.0, 1.0f);
    // Over the valley it shines from behind the cameras onto the slopes they face; from the pin screen's
    // entrance it comes from the north, onto the screen's face.
    const int moonItem = scene.addLight(moon);
    const Aim valley = aimAt(AimedItem::DirectionalLight, Vector3(), Vector3(-0.5f, -0.75f, 0.45f));
    const Aim screen = aimAt(AimedItem::DirectionalLight, Vector3(), Vector3(0.3f, -0.55f, -0.78f));
    scene.place(moonItem, 0.0f, 80.0f, 0.0f);
    scene.setChannel(moonItem, Channel::Heading, Curve().key(kStart, valley.heading).step(kPinScreen, screen.heading));
    scene.setChannel(moonItem, Channel::Pitch, Curve().key(kStart, valley.pitch).step(kPinScreen, screen.pitch));

    // Spot lights: the part's light-type map makes projectors of the lattice image of them.
    LwsLight latticeHigh;
    latticeHigh.name = "lattice_high";
    latticeHigh.type = LwsLightType::Spot;
    std::copy(virus, virus + 3, latticeHigh.color);
    latticeHigh.range = 110.0f;
    latticeHigh.coneAngle = 36.0f;
    latticeHigh.edgeAngle = 8.0f;
    latticeHigh.intensityCurve = intensity(1.5f);
    animateLight(scene, scene.addLight(latticeHigh), kLatticeHigh, true, AimedItem::ProjectorLight);

    LwsLight latticeLow = latticeHigh;
    latticeLow.name = "lattice_low";
    latticeLow.range = 90.0f;
    latticeLow.coneAngle = 30.0f;
    latticeLow.intensityCurve = intensity(1.1f);
    animateLight(scene, scene.addLight(latticeLow), kLatticeLow, true, AimedItem::ProjectorLight);

    LwsLight glint;
    glint.name = "gold";
    glint.type = LwsLightType::Point;
    std::copy(gold, gold + 3, glint.color);
    glint.range = 40.0f;
    glint.intensityCurve = intensity(1.3f);
    animateLight(scene, scene.addLight(glint), kGold, false, AimedItem::SpotLight);

    LwsLight rim = latticeHigh;
    rim.name = "rim";
    rim.color[0] = 0.7f, rim.color[1] = 0.8f, rim.color[2] = 1.0f;
    rim.range = 120.0f;
    rim.coneAngle = 28.0f;
    rim.intensityCurve = intensity(0.9f);
    animateLight(scene, scene.addLight(rim), kRim, true, AimedItem::ProjectorLight);

    for (int k = 0; k < kVirusCount; ++k) flyVirus(scene, scene.addObjectLayer("Objects/virus.lwo", 1), k, true);

    LwsLight carried;
    carried.type = LwsLightType::Cube;
    std::copy(virus, virus + 3, carried.color);
    carried.range = 30.0f;
    carried.intensityCurve = intensity(1.4f);
    for (int k = 0; k < kVirusCount; ++k) {
        carried.name = "virus_light_" + std::to_string(k);
        flyVirus(scene, scene.addLight(carried), k, false);
    }
    return scene;
}

bool bakeHexTerrainScene(const std::string& dataDir) {
    std::error_code error;
    std::filesystem::create_directories(dataDir + "/scenes", error);
    return designHexTerrainScene().save(dataDir + "/scenes/hexterrain.lws");
}

}  // namespace selvara::bake
