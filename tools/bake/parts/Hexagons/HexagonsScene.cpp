#include "parts/Hexagons/HexagonsScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Vector3.h"
#include "parts/Hexagons/HexagonsTiming.h"
#include "parts/PartFiles.h"
#include "scenes/Aim.h"
#include "scenes/Shots.h"

namespace selvara::bake {

using greyfern::Vector3;

namespace {

using namespace hexagons;

// The field as the part draws it: the instances are squeezed to a third along x, so the 128 x 128
// grid covers about x in [-32, 32] and z in [-111, 111]; the prisms stand up to about 5 units.

struct Shot {
    Vector3 fromEye, toEye;
    Vector3 fromTarget, toTarget;
};

// One per cut, in order, each seen through the camera ShotCameras gives it.
const Shot Shots[] = {
    // Gliding low up the length of the field towards the centre.
    {{2, 7.5f, -104}, {-1, 6.5f, -74}, {0, 0.0f, -66}, {0, 0.0f, -38}},
    // Tracking along its left side, looking down across the rows on a diagonal, so the field and not
    // the sky beyond its far edge fills the frame.
    {{-30, 20, -70}, {-28, 17, -40}, {-8, 0, -50}, {-6, 0, -20}},
    // Skimming the centre, where the rings of the wave start.
    {{9, 7.5f, 26}, {-3, 6.5f, 16}, {0, 0.5f, 0}, {-1, 0.5f, -6}},
    // The right side, drifting outwards.
    {{30, 9, 6}, {27, 11, 38}, {-6, 0, 24}, {-8, 0, 56}},
    // The finale: up and away from the centre while the field goes dark, looking down steeply enough
    // that the field, not the sky, fills the frame to its top edge.
    {{0, 12, -30}, {0, 32, -38}, {0, 0, -6}, {0, 0, 2}},
};
constexpr int ShotCount = int(std::size(Shots));
static_assert(ShotCount == int(ShotCameras.size()), "one camera per shot");

// Where a light stands during a shot, moving from `from` to `to` and aimed from `aimFrom` to `aimTo`.
struct LightPath {
    Vector3 from, to;
    Vector3 aimFrom, aimTo;
};

// Per light, one path per shot. Spots rake from either side close above the tops, so every prism
// throws its flank into the light and its neighbour into shade.
const LightPath RakeLeft[ShotCount] = {
    {{-30, 7, -96}, {-30, 7, -66}, {8, 0, -84}, {8, 0, -52}},
    {{-40, 8, -80}, {-40, 8, -50}, {0, 0, -56}, {0, 0, -26}},
    {{-26, 6, -6}, {-26, 6, 4}, {6, 0, 8}, {6, 0, -2}},
    {{-20, 6, 20}, {-20, 6, 50}, {20, 0, 36}, {20, 0, 64}},
    {{-30, 10, -20}, {-34, 24, -30}, {10, 0, 0}, {10, 0, 10}},
};
const LightPath RakeRight[ShotCount] = {
    {{30, 5, -40}, {30, 5, -70}, {-10, 0, -58}, {-10, 0, -40}},
    // Over the camera's right shoulder: from the far side it would glare off every distant top.
    {{10, 12, -70}, {10, 12, -44}, {0, 0, -30}, {0, 0, -6}},
    {{24, 5, 12}, {24, 5, -8}, {-6, 0, -4}, {-6, 0, -8}},
    {{34, 6, 4}, {34, 6, 30}, {0, 0, 20}, {0, 0, 50}},
    {{30, 10, 20}, {34, 24, 20}, {-10, 0, 0}, {-10, 0, -10}},
};
// The lattice projector hangs above the shot and points down at where the camera looks.
const LightPath Lattice[ShotCount] = {
    {{0, 40, -52}, {0, 40, -30}, {0, 0, -50}, {0, 0, -24}},
    {{-4, 40, -28}, {-4, 40, -4}, {2, 0, -30}, {2, 0, -6}},
    {{0, 40, 0}, {0, 40, 0}, {0, 0, 2}, {0, 0, -4}},
    {{-4, 40, 30}, {-4, 40, 54}, {-4, 0, 26}, {-4, 0, 54}},
    {{0, 60, 0}, {0, 60, 0}, {0, 0, 0}, {0, 0, 0}},
};
// A gold light travelling low over the tops near the middle of each shot's picture.
const LightPath Gold[ShotCount] = {
    {{-7, 5.5f, -70}, {6, 5.5f, -54}, {}, {}},
    {{-6, 5, -34}, {2, 6, -10}, {}, {}},
    {{6, 4.5f, 6}, {-6, 4.5f, 0}, {}, {}},
    {{-12, 6, 34}, {-16, 6, 56}, {}, {}},
    {{0, 7, 4}, {0, 9, -4}, {}, {}},
};

Vector3 lerp(const Vector3& a, const Vector3& b, float s) { return a + (b - a) * s; }

double cutEnd(const std::vector<CameraCut>& cuts, size_t i) { return i + 1 < cuts.size() ? cuts[i + 1].beat : End; }

// The key nearest the middle of a shot (keys fall every half beat from its start), and how far the
// shot's motion has got there: where the aim of a moving item is noted.
double middleKey(double start, double end) { return start + 0.5 * std::floor(end - start); }
float shotPhase(const std::vector<CameraCut>& cuts, size_t i, double beat) {
    return glide((beat - cuts[i].beat) / (cutEnd(cuts, i) - cuts[i].beat));
}


void addCameras(LwsWriter& scene, const std::vector<CameraCut>& cuts) {
    for (int c = 0; c < CameraCount; ++c) {
        int item = scene.addCamera();
        Curve channels[6];
        float lastHeading = 0.0f;
        bool first = true;
        for (size_t i = 0; i < cuts.size(); ++i) {
            if (cuts[i].camera != c) continue;
            const Shot& shot = Shots[i];
            keyShot(channels, 6, cuts[i].beat, cutEnd(cuts, i), End, first, &lastHeading, 3, [&](float s, double, float* v) {
                Vector3 eye = lerp(shot.fromEye, shot.toEye, s);
                Vector3 target = lerp(shot.fromTarget, shot.toTarget, s);
                const Aim aim = aimAt(AimedItem::Camera, eye, target);
                const float values[6] = {eye.x, eye.y, eye.z, aim.heading, aim.pitch, 0.0f};
                std::copy(values, values + 6, v);
            });
            const double middle = middleKey(cuts[i].beat, cutEnd(cuts, i));
            scene.noteAim(item, middle, lerp(shot.fromTarget, shot.toTarget, shotPhase(cuts, i, middle)));
            first = false;
        }
        for (int k = 0; k < 6; ++k) scene.setChannel(item, k, channels[k]);
    }
}

// `kind` says which axis of the light is aimed; lights that shine all round (aimed false) keep no angles.
void animateLight(LwsWriter& scene, int item, const LightPath* paths, const std::vector<CameraCut>& cuts,
                  bool aimed, AimedItem kind = AimedItem::SpotLight) {
    Curve channels[6];
    float lastHeading = 0.0f;
    for (size_t i = 0; i < cuts.size(); ++i) {
        const LightPath& path = paths[i];
        keyShot(channels, aimed ? 6 : 3, cuts[i].beat, cutEnd(cuts, i), End, i == 0, &lastHeading, aimed ? 3 : -1,
                [&](float s, double, float* v) {
                    Vector3 at = lerp(path.from, path.to, s);
                    const Aim aim = aimed ? aimAt(kind, at, lerp(path.aimFrom, path.aimTo, s)) : Aim{};
                    const float values[6] = {at.x, at.y, at.z, aim.heading, aim.pitch, 0.0f};
                    std::copy(values, values + 6, v);
                });
        const double middle = middleKey(cuts[i].beat, cutEnd(cuts, i));
        if (aimed) scene.noteAim(item, middle, lerp(path.aimFrom, path.aimTo, shotPhase(cuts, i, middle)));
    }
    for (int k = 0; k < (aimed ? 6 : 3); ++k) scene.setChannel(item, k, channels[k]);
}

// A light's strength per shot, against its level: the shot along the left side looks into the faces
// the fill and the lattice light square on, and the finale looks down onto the lit tops, so both
// take less light than the low shots that see the tops at a graze.
struct ShotLevels {
    float scale[ShotCount];
};
constexpr ShotLevels Even = {{1.0f, 1.0f, 1.0f, 1.0f, 1.0f}};

// Full strength through the shots, a lift on every cut, out before the end.
Curve intensity(float level, const std::vector<CameraCut>& cuts, const ShotLevels& shots = Even) {
    Curve curve;
    const float first = level * shots.scale[0];
    curve.key(Start, first * 1.3f, CurveShape::Linear).ease(Start + 2.0, first);
    float previous = first;
    for (size_t i = 1; i < cuts.size(); ++i) {
        if (cuts[i].beat >= FadeStart) break;
        const float shotLevel = level * shots.scale[std::min<size_t>(i, ShotCount - 1)];
        curve.key(cuts[i].beat - 0.01, previous, CurveShape::Linear);
        curve.key(cuts[i].beat, shotLevel * 1.3f, CurveShape::Linear).ease(cuts[i].beat + 2.0, shotLevel);
        previous = shotLevel;
    }
    curve.ease(FadeStart, previous).ease(LightsOut, 0.0f);
    return curve;
}

}  // namespace

LwsWriter designHexagonsScene() {
    const std::vector<CameraCut> cuts = hexagons::cuts();
    LwsWriter scene;
    addCameras(scene, cuts);

    LwsLight rakeLeft = makeLight("rake_left", LwsLightType::Spot, VirusLightColour, 75.0f, 40.0f, 16.0f);
    rakeLeft.intensityCurve = intensity(4.5f, cuts, {{1.0f, 0.6f, 0.85f, 1.0f, 0.55f}});
    animateLight(scene, scene.addLight(rakeLeft), RakeLeft, cuts, true);

    LwsLight rakeRight = rakeLeft;
    rakeRight.name = "rake_right";
    rakeRight.color[0] = 0.95f, rakeRight.color[1] = 0.8f, rakeRight.color[2] = 0.6f;
    rakeRight.range = 65.0f;
    rakeRight.intensityCurve = intensity(3.2f, cuts, {{1.0f, 0.6f, 0.85f, 1.0f, 0.55f}});
    animateLight(scene, scene.addLight(rakeRight), RakeRight, cuts, true);

    LwsLight lattice = makeLight("lattice", LwsLightType::Projector, VirusLightColour, 120.0f, 42.0f, 8.0f);
    lattice.intensityCurve = intensity(2.0f, cuts, {{1.0f, 0.45f, 0.85f, 1.0f, 0.45f}});
    animateLight(scene, scene.addLight(lattice), Lattice, cuts, true, AimedItem::ProjectorLight);

    LwsLight glint = makeLight("gold", LwsLightType::Point, GoldLightColour, 22.0f);
    glint.intensityCurve = intensity(2.5f, cuts, {{1.0f, 1.0f, 1.0f, 1.0f, 0.7f}});
    animateLight(scene, scene.addLight(glint), Gold, cuts, false);

    // Low and from the side, so the flanks never drop to black between the spots.
    LwsLight fill = makeLight("fill", LwsLightType::Directional, VirusLightColour);
    fill.intensityCurve = intensity(0.85f, cuts, {{1.0f, 0.6f, 1.0f, 1.0f, 0.6f}});
    int item = scene.addLight(fill);
    const Aim aim = aimAt(AimedItem::DirectionalLight, Vector3(), Vector3(1.0f, -0.35f, 0.45f));
    scene.place(item, 0.0f, 30.0f, 0.0f, aim.heading, aim.pitch, 0.0f);
    scene.noteAim(item, Start, Vector3(1.0f, 29.65f, 0.45f));
    return scene;
}

bool bakeHexagonsScene(const std::string& dataDir) {
    return savePartScene(designHexagonsScene(), dataDir, PartId::Hexagons);
}

}  // namespace selvara::bake
