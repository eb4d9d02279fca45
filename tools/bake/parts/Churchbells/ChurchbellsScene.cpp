#include "parts/Churchbells/ChurchbellsScene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Vector3.h"
#include "parts/Churchbells/ChurchbellsTiming.h"
#include "parts/PartFiles.h"
#include "scenes/Aim.h"
#include "scenes/Shots.h"
#include "timing/TimingSheet.h"

namespace selvara::bake {

using greyfern::Vector3;
using namespace churchbells;

namespace {

constexpr double Pi = 3.14159265358979;
constexpr const char* BellObject = "objects/bell-1.lwo";
namespace Layer {
constexpr int Body = 1, Crown = 2, LipRing = 3, WaistRing = 4, ShoulderRing = 5, Spikes = 6;
}

// The centre of the hanging loop on top of the bell, in the mesh's own units: bodies hang from it.
const Vector3 HangingLoop(0.0f, 2.22f, 0.0f);
// The spike crown is made round the bell's waist at y = 0.95, and the part scales it by three about
// the mesh's origin; turned a quarter round its x axis it stands as a halo in the bell's own xy plane,
// its centre 3 x 0.95 units along -z, which the halo's position brings back behind the bell's waist.
constexpr float SpikeCentre = 0.95f * 3.0f;
constexpr float Waist = 0.9f;

// A value held through the whole part: two keys, so the reader counts the channel as animated and
// the part's controllers rewrite it every frame.
Curve held(float value) { return Curve().key(Start, value).key(End, value); }

// Swing about one axis: an extreme on every strike of the tenor (one bar apart), alternating sides,
// eased in between like a pendulum. The amplitude grows through the opening break.
Curve swing(float amplitude, float sign, double from, double to) {
    Curve curve;
    double beat = from;
    for (int i = 0; beat <= to + 1e-9; ++i, beat += SwingHalfPeriod) {
        const double grow = std::clamp((beat - Start) / 12.0, 0.35, 1.0);
        const float side = (i % 2 == 0 ? 1.0f : -1.0f) * sign;
        curve.ease(beat, float(amplitude * grow) * side);
    }
    return curve;
}

float radians(float degrees) { return degrees * float(Pi / 180.0); }

struct Bell {
    Vector3 hangingPoint;
    // Degrees of bank and of pitch at the extremes; pitch swings a bar behind bank.
    float bank, pitch;
    float sign;
};

int addPart(LwsWriter& scene, int layer, int parent) {
    int item = scene.addObjectLayer(BellObject, layer);
    if (parent >= 0) scene.setParent(item, parent);
    return item;
}

// A body hanging from its loop, swinging between the strikes; then its crown and its three rings.
int addBell(LwsWriter& scene, const Bell& bell, double from, double to) {
    const int body = addPart(scene, Layer::Body, -1);
    scene.setPivot(body, HangingLoop.x, HangingLoop.y, HangingLoop.z);
    scene.setChannel(body, 0, held(bell.hangingPoint.x));
    scene.setChannel(body, 1, held(bell.hangingPoint.y));
    scene.setChannel(body, 2, held(bell.hangingPoint.z));
    scene.setChannel(body, 5, swing(radians(bell.bank), bell.sign, from, to));
    scene.setChannel(body, 4, swing(radians(bell.pitch), -bell.sign, from + SwingHalfPeriod * 0.5, to));
    addPart(scene, Layer::Crown, body);
    for (int layer : {Layer::LipRing, Layer::WaistRing, Layer::ShoulderRing}) {
        const int ring = addPart(scene, layer, body);
        for (int axis = 0; axis < 3; ++axis) scene.setChannel(ring, axis, held(0.0f));
    }
    return body;
}

// A halo of spikes standing behind a body's waist, `depth` units behind its middle, turning in the
// picture's plane.
void addHalo(LwsWriter& scene, int body, float depth, float phase, float turns) {
    const int spikes = addPart(scene, Layer::Spikes, body);
    scene.setChannel(spikes, 0, held(0.0f));
    scene.setChannel(spikes, 1, held(Waist));
    scene.setChannel(spikes, 2, held(SpikeCentre - depth));
    scene.setChannel(spikes, 4, held(-float(Pi / 2.0)));
    scene.setChannel(spikes, 5, Curve().key(Start, phase).key(End, phase + float(turns * 2.0 * Pi)));
}

void addBells(LwsWriter& scene) {
    // The capture camera stands at (0, 0, 20) looking down -z; the bells hang in a row ten units in
    // front of it, and four halos of spikes stand behind the middle one, a quarter of a spike's
    // spacing apart, turning in turn one way and the other.
    const Bell middle{{0.0f, 1.2f, 10.0f}, 16.0f, 5.0f, 1.0f};
    const Bell left{{-3.9f, 1.6f, 10.0f}, 13.0f, 4.0f, -1.0f};
    const Bell right{{3.9f, 1.6f, 10.0f}, 13.0f, 4.0f, 1.0f};
    const double pinsEnd = Spheres + SwingHalfPeriod;
    const float quarterSpacing = float(Pi / 24.0);

    const int middleBody = addBell(scene, middle, Start, pinsEnd);     // items 0-4
    addHalo(scene, middleBody, 0.3f, 0.0f, 1.0f);                        // item 5
    addBell(scene, left, Start, pinsEnd);                               // items 6-10
    addHalo(scene, middleBody, 0.6f, quarterSpacing, -1.0f);             // item 11
    addBell(scene, right, Start, pinsEnd);                              // items 12-16
    addHalo(scene, middleBody, 0.9f, 2.0f * quarterSpacing, 1.0f);       // item 17
    addHalo(scene, middleBody, 1.2f, 3.0f * quarterSpacing, -1.0f);      // item 18

    // The spheres' bell: nearer, alone, swinging wider so its mouth turns towards the screen.
    const int large = addPart(scene, Layer::Body, -1);  // item 19
    scene.setPivot(large, HangingLoop.x, HangingLoop.y, HangingLoop.z);
    const Vector3 hang(0.0f, 2.0f, 12.5f);
    scene.setChannel(large, 0, held(hang.x));
    scene.setChannel(large, 1, held(hang.y));
    scene.setChannel(large, 2, held(hang.z));
    scene.setChannel(large, 5, swing(radians(24.0f), 1.0f, Spheres - SwingHalfPeriod, End));
    scene.setChannel(large, 4, swing(radians(18.0f), 1.0f, Spheres - SwingHalfPeriod * 0.5, End));
}

// The world as the part draws it: the pin screen stands in the plane z = 0 about the origin, 24 wide
// and 15 high, its pins rising towards +z; the tower stands behind it, its bell chamber above the
// screen's top edge.
struct Shot {
    Vector3 fromEye, toEye;
    Vector3 fromTarget, toTarget;
};

// One per cut, in order.
const Shot Shots[Cuts.size()] = {
    // 128: the opening: from high on the left, pushing down and in until the screen fills the frame.
    {{-16, 9, 30}, {-7, 4, 19}, {1, 3, -2}, {0, 2.5f, -1}},
    // 144: low from the right, the relief seen at a slant, the screen reaching from edge to edge of
    // the frame, the tower behind.
    {{12, 1.5f, 16}, {9, 3, 18}, {4, 2, 0}, {3, 2.5f, -1}},
    // 160: frontal and low, pushing in on the middle bell with the chamber above.
    {{2, -3, 26}, {0.5f, -1.5f, 19}, {0, 3, -4}, {0, 3, -4}},
    // 176: high over the screen, crossing from right to left and looking down on the relief's swirl.
    {{10, 14, 18}, {-6, 12, 20}, {1, 1, 0}, {-1, 1.5f, 0}},
    // 192: the spheres: from above on the right, crossing to the left.
    {{8, 7, 24}, {-5, 6, 22}, {0, 1.5f, 0}, {0, 2, -1}},
    // 208: low on the left, the bell of spheres standing out of the screen towards the eye.
    {{-9, 2.5f, 22}, {-6, 4, 24}, {1.5f, 0.5f, 2}, {1.5f, 1, 2}},
    // 216: close on the big bell.
    {{4, 3, 17}, {2.5f, 2, 14}, {0, 1, 2}, {0, 1, 2}},
    // 220: pulling back on the fill.
    {{-2, 4, 20}, {0, 8, 38}, {0, 3, -4}, {0, 4, -5}},
};

double cutEnd(size_t i) { return i + 1 < Cuts.size() ? Cuts[i + 1].beat : End; }

void addCameras(LwsWriter& scene) {
    for (int c = 0; c < CameraCount; ++c) {
        const int item = scene.addCamera();
        Curve channels[6];
        float lastHeading = 0.0f;
        bool first = true;
        for (size_t i = 0; i < Cuts.size(); ++i) {
            if (Cuts[i].camera != c) continue;
            const Shot& shot = Shots[i];
            const double start = Cuts[i].beat, end = cutEnd(i);
            // Every shot keys its own end too: the end stands as the section's end for keyShot.
            keyShot(channels, 6, start, end, end, first, &lastHeading, 3, [&](float s, double beat, float* v) {
                const Vector3 eye = shot.fromEye + (shot.toEye - shot.fromEye) * s;
                const Vector3 target = shot.fromTarget + (shot.toTarget - shot.fromTarget) * s;
                const Aim aim = aimAt(AimedItem::Camera, eye, target);
                if (beat == (start + end) / 2) scene.noteAim(item, beat, target);
                const float values[6] = {eye.x, eye.y, eye.z, aim.heading, aim.pitch, 0.0f};
                std::copy(values, values + 6, v);
            });
            first = false;
        }
        for (int k = 0; k < 6; ++k) scene.setChannel(item, k, channels[k]);
    }
}

// The level at rest, lifted towards peak on every strike of the tenor and easing back over `decay` beats.
Curve strikeLevel(float rest, float peak, double decay) {
    Curve curve;
    for (const timing::Accent& strike : timing::bellStrikes())
        if (strike.beat >= Start && strike.beat < End)
            addHit(curve, strike.beat, rest, rest + (peak - rest) * strike.strength, decay);
    return curve;
}

void aimLight(LwsWriter& scene, int item, AimedItem kind, const Vector3& at, const Vector3& target) {
    const Aim aim = aimAt(kind, at, target);
    scene.place(item, at.x, at.y, at.z, aim.heading, aim.pitch, 0.0f);
    scene.noteAim(item, (Start + End) / 2, target);
}

void addLights(LwsWriter& scene) {
    const float virus[3] = {0.8f, 0.9f, 1.0f};
    const float gold[3] = {1.0f, 0.72f, 0.38f};

    // The key: cold and high on the left, over the screen and up the tower.
    LwsLight key;
    key.name = "key";
    key.type = LwsLightType::Spot;
    std::copy(virus, virus + 3, key.color);
    key.range = 40.0f;
    key.coneAngle = 40.0f;
    key.edgeAngle = 16.0f;
    key.intensityCurve = strikeLevel(1.3f, 1.8f, 1.5);
    aimLight(scene, scene.addLight(key), AimedItem::SpotLight, Vector3(-20, 16, 26), Vector3(0, 2, -2));

    // Raking across the pins from low on the right: every raised pin throws its flank into the light.
    LwsLight rake;
    rake.name = "rake";
    rake.type = LwsLightType::Spot;
    std::copy(virus, virus + 3, rake.color);
    rake.range = 24.0f;
    rake.coneAngle = 32.0f;
    rake.edgeAngle = 12.0f;
    rake.intensity = 1.4f;
    aimLight(scene, scene.addLight(rake), AimedItem::SpotLight, Vector3(26, -3, 9), Vector3(-4, 0, 2));

    // Gold rim from behind and above, catching the pins' edges and the tower's frame.
    LwsLight rim;
    rim.name = "rim";
    rim.type = LwsLightType::Spot;
    std::copy(gold, gold + 3, rim.color);
    rim.range = 30.0f;
    rim.coneAngle = 45.0f;
    rim.edgeAngle = 20.0f;
    rim.intensityCurve = strikeLevel(1.2f, 2.0f, 2.0);
    aimLight(scene, scene.addLight(rim), AimedItem::SpotLight, Vector3(12, 24, -30), Vector3(0, 4, 0));

    // The virus lattice thrown onto the tower from the front right.
    LwsLight lattice;
    lattice.name = "lattice";
    lattice.type = LwsLightType::Projector;
    std::copy(virus, virus + 3, lattice.color);
    lattice.range = 30.0f;
    lattice.coneAngle = 34.0f;
    lattice.edgeAngle = 8.0f;
    lattice.intensity = 1.6f;
    aimLight(scene, scene.addLight(lattice), AimedItem::ProjectorLight, Vector3(18, 18, 8), Vector3(0, 9, -14));

    // A gold glow among the tower's bells, flaring on every strike.
    LwsLight glow;
    glow.name = "chamber";
    glow.type = LwsLightType::Point;
    std::copy(gold, gold + 3, glow.color);
    glow.range = 16.0f;
    glow.intensityCurve = strikeLevel(1.0f, 2.6f, 2.0);
    aimLight(scene, scene.addLight(glow), AimedItem::SpotLight, Vector3(0, 10, -10), Vector3(0, 10, -14));

    // A faint cold fill so nothing drops to pure black between the lights.
    LwsLight fill;
    fill.name = "fill";
    fill.type = LwsLightType::Directional;
    std::copy(virus, virus + 3, fill.color);
    fill.intensity = 0.12f;
    aimLight(scene, scene.addLight(fill), AimedItem::DirectionalLight, Vector3(10, 10, 20), Vector3(0, 0, 0));
}

}  // namespace

LwsWriter designChurchbellsScene() {
    LwsWriter scene;
    addBells(scene);
    addCameras(scene);
    addLights(scene);
    return scene;
}

bool bakeChurchbellsScene(const std::string& dataDir) {
    return savePartScene(designChurchbellsScene(), dataDir, PartId::Churchbells);
}

}  // namespace selvara::bake
