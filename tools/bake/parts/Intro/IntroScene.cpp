#include "parts/Intro/IntroScene.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/StrokeFont.h"
#include "parts/Intro/IntroTiming.h"
#include "parts/PartFiles.h"
#include "scenes/Aim.h"
#include "scenes/Shots.h"

namespace selvara::bake {

using greyfern::Vector3;

namespace {

constexpr double Pi = 3.14159265358979;
// The point on the wall every shot is composed around: the middle of the ring.
const Vector3 Centre(0.0f, 1.5f, -2.5f);

// Appends a point, timing it by the distance from the previous one; a jump takes almost no time.
void append(IntroPath& path, const Vector3& p, bool jump = false) {
    if (path.points.empty()) {
        path.times.push_back(0.0);
    } else {
        double d = (p - path.points.back()).length();
        path.times.push_back(path.times.back() + (jump ? std::max(1e-3, d * 1e-3) : std::max(d, 1e-4)));
    }
    path.points.push_back(p);
}

// The ring lies just before the wall: the paint lands under it and its boxes stand on the plates.
IntroPath ring() {
    IntroPath path{"path_ring", {}, {}, true};
    for (int i = 0; i <= 96; ++i) {
        double a = 2.0 * Pi * i / 96.0;
        append(path, Vector3(float(7.0 * std::cos(a)), float(1.5 + 7.0 * std::sin(a)), float(-0.55 + 0.15 * std::sin(3.0 * a))));
    }
    return path;
}

// Five turns widening from the middle, coming out of the wall towards the eye and back through it.
IntroPath spiral() {
    IntroPath path{"path_spiral", {}, {}, true};
    const int steps = 200;
    for (int i = 0; i <= steps; ++i) {
        double t = double(i) / steps;
        double a = 2.0 * Pi * 5.0 * t;
        double r = 1.5 + 8.0 * t;
        double z = -9.0 + 10.5 * t * t;
        append(path, Vector3(float(r * std::cos(a)), float(1.5 + r * 0.75 * std::sin(a)), float(z)));
    }
    return path;
}

// Rows running back and forth, a sheet rolling towards the eye.
IntroPath wave() {
    IntroPath path{"path_wave", {}, {}, true};
    const int rows = 6, steps = 40;
    for (int row = 0; row < rows; ++row) {
        double y = -5.0 + 13.0 * row / (rows - 1);
        for (int i = 0; i <= steps; ++i) {
            double u = double(i) / steps;
            double x = row % 2 == 0 ? -15.0 + 30.0 * u : 15.0 - 30.0 * u;
            double z = -1.5 - 2.5 * (1.0 + std::sin(x * 0.4 + row * 0.8));
            append(path, Vector3(float(x), float(y), float(z)));
        }
    }
    return path;
}

// A 7 x 5 x 3 grid visited in serpentine order, straight edges between the nodes.
IntroPath lattice() {
    IntroPath path{"path_lattice", {}, {}, false};
    const int nx = 7, ny = 5, nz = 3;
    for (int k = 0; k < nz; ++k)
        for (int jj = 0; jj < ny; ++jj) {
            int j = k % 2 == 0 ? jj : ny - 1 - jj;
            for (int ii = 0; ii < nx; ++ii) {
                int i = (jj + k) % 2 == 0 ? ii : nx - 1 - ii;
                append(path, Vector3(-12.0f + 4.0f * float(i), -5.0f + 3.25f * float(j), -8.0f + 3.5f * float(k)));
            }
        }
    return path;
}

// The title in the show's stroke lettering.
IntroPath title() {
    IntroPath path{"path_title", {}, {}, false};
    const std::string_view text = "SELVARA";
    const float scale = 0.5f;
    const float width = (float(text.size()) - 1.0f) * GlyphAdvance + GlyphWidth;
    for (size_t c = 0; c < text.size(); ++c) {
        float left = float(c) * GlyphAdvance - width * 0.5f;
        for (const Stroke& stroke : glyphStrokes(text[c]))
            for (size_t s = 0; s < stroke.size(); ++s) {
                // The cameras look down +z, so the screen's right is the world's -x.
                Vector3 p(-(left + stroke[s].x) * scale, 1.5f + (stroke[s].y - GlyphHeight * 0.5f) * scale, -1.5f);
                append(path, p, s == 0 && !path.points.empty());
            }
    }
    return path;
}

struct Shot {
    Vector3 fromEye, toEye;
    Vector3 fromTarget, toTarget;
    // Orbits swing the eye around the target by these angles (degrees about y) at radius `toEye.x`,
    // height from fromEye.y to toEye.y.
    bool orbit = false;
    float fromAngle = 0.0f, toAngle = 0.0f;
};

// One shot per cut of the schedule, in the same order.
const Shot Shots[intro::Cuts.size()] = {
    // 0-16: the paint arrives on the ring's arc; truck along it, easing back.
    {{-12, -3, -6}, {-6, 0, -10}, {-6, -1, 0}, {-3, 1.5f, 0}},
    // 16-28: low and to the side, the paint gathering into a ring on the plates.
    {{-19, -6, -8}, {-16, -4, -9.5f}, {-1, 1.5f, 0}, {1, 1.5f, 0}},
    // 28-32: push in on the ring of paint.
    {{3, 2, -12}, {1, 1.5f, -8.5f}, {0, 1.5f, 0}, {0, 1.5f, 0}},
    // 32-48: the drop; wide frontal dolly in on the ring of lights.
    {{0, 1.5f, -30}, {2, 2, -21}, Centre, Centre},
    // 48-56: orbit around the spiral.
    {{}, {17, 1, 0}, {0, 1.5f, -3}, {0, 1.5f, -3}, true, -35.0f, -5.0f},
    // 56-64: grazing from the left while the spiral becomes the wave.
    {{-18, -3, -5}, {-16, 0, -6}, {2, 1, -1}, {2, 1, -1}},
    // 64-72: low frontal, craning up over the wave.
    {{-3, -7, -18}, {3, 1, -20}, Centre, Centre},
    // 72-80: orbit to the right as the lattice forms.
    {{3, 0, 0}, {19, 3, 0}, {0, 1.5f, -4}, {0, 1.5f, -4}, true, 20.0f, 45.0f},
    // 80-88: a three-quarter view from the left, far enough back that the lattice's rows recede
    // into depth against the lit wall, craning up as it forms.
    {{-12, -2, -19}, {-8, 4, -20}, {1, 1, -3}, {0, 1.5f, -3}},
    // 88-96: frontal, pulling back while the title forms.
    {{0, 2, -16}, {0, 1.5f, -24}, {0, 1.5f, -1.5f}, {0, 1.5f, -1.5f}},
    // 96-104: slow orbit across the title.
    {{1.5f, 0, 0}, {20, 1.5f, 0}, {0, 1.5f, -1.5f}, {0, 1.5f, -1.5f}, true, -25.0f, 25.0f},
    // 104-112: close truck along the letters.
    // The title is 18.5 units wide: from 18 units away it fills most of the frame and stays whole.
    {{-3.5f, 2, -20}, {3.5f, 2, -19}, {-1, 1.5f, -1.5f}, {1, 1.5f, -1.5f}},
    // 112-120: pulling back wide as the title falls back into the ring.
    {{2, 3, -21}, {0, 2, -32}, Centre, Centre},
    // 120-124: three-quarter view of the ring.
    {{-8, 4, -18}, {-6, 3, -15}, Centre, Centre},
    // 124-128: grazing from the right on the last fill.
    {{16, 1, -4}, {14, 2, -6}, {0, 1.5f, -1}, {0, 1.5f, -1}},
};

void shotAt(const Shot& shot, float s, Vector3& eye, Vector3& target) {
    target = shot.fromTarget + (shot.toTarget - shot.fromTarget) * s;
    if (shot.orbit) {
        double angle = (shot.fromAngle + (shot.toAngle - shot.fromAngle) * s) * Pi / 180.0;
        float radius = shot.toEye.x;
        float height = shot.fromEye.y + (shot.toEye.y - shot.fromEye.y) * s;
        eye = target + Vector3(float(radius * std::sin(angle)), height, float(-radius * std::cos(angle)));
    } else {
        eye = shot.fromEye + (shot.toEye - shot.fromEye) * s;
    }
}

void addCameras(LwsWriter& scene) {
    for (int c = 0; c < intro::CameraCount; ++c) {
        int item = scene.addCamera();
        Curve channels[6];
        float lastHeading = 0.0f;
        for (size_t i = 0; i < intro::Cuts.size(); ++i) {
            if (intro::Cuts[i].camera != c) continue;
            double start = intro::Cuts[i].beat;
            double end = i + 1 < intro::Cuts.size() ? intro::Cuts[i + 1].beat : intro::End;
            // Half a beat beyond each end, so the shot holds its line right up to the cuts.
            for (double beat = start - 0.5; beat <= end + 0.5 + 1e-9; beat += 0.5) {
                double t = std::clamp((beat - start) / (end - start), 0.0, 1.0);
                Vector3 eye, target;
                shotAt(Shots[i], glide(t), eye, target);
                const Aim aim = aimAt(AimedItem::Camera, eye, target);
                if (beat == (start + end) / 2) scene.noteAim(item, beat, target);
                lastHeading = continuousHeading(aim.heading, lastHeading);
                const float values[6] = {eye.x, eye.y, eye.z, lastHeading, aim.pitch, 0.0f};
                for (int k = 0; k < 6; ++k) channels[k].key(beat, values[k]);
            }
        }
        for (int k = 0; k < 6; ++k) scene.setChannel(item, k, channels[k]);
    }
}

void aimLight(LwsWriter& scene, int item, AimedItem kind, const Vector3& at, const Vector3& target) {
    const Aim aim = aimAt(kind, at, target);
    scene.place(item, at.x, at.y, at.z, aim.heading, aim.pitch, 0.0f);
    scene.noteAim(item, intro::End / 2, target);
}

void addLights(LwsWriter& scene) {
    const double drop = intro::Drop;

    // Raking spot from high on the left: every rivet and plate edge throws a highlight.
    LwsLight rake = makeLight("rake", LwsLightType::Spot, VirusLightColour, 20.0f, 38.0f, 14.0f);
    rake.intensityCurve.key(0, 0.8f, CurveShape::Hermite).ease(16, 1.0f).ease(28, 1.1f).step(drop, 1.4f).ease(128, 1.3f);
    aimLight(scene, scene.addLight(rake), AimedItem::SpotLight, Vector3(-15, 14, -7), Vector3(-1, 0, 0.25f));

    // The virus light's lattice projected onto the wall from the right, once the beat drops.
    LwsLight projector = makeLight("lattice", LwsLightType::Projector, VirusLightColour, 24.0f, 30.0f, 6.0f);
    projector.intensityCurve.key(0, 0.0f, CurveShape::Stepped).step(drop, 1.4f).ease(64, 1.0f).ease(96, 1.3f).ease(128, 1.0f);
    aimLight(scene, scene.addLight(projector), AimedItem::ProjectorLight, Vector3(9, 5, -18), Vector3(3, 1, 0.25f));

    // A cold key low on the right, a warm gold glint low on the left.
    LwsLight cold = makeLight("cold", LwsLightType::Point, VirusLightColour, 16.0f);
    cold.intensityCurve.key(0, 0.5f, CurveShape::Hermite).step(drop, 1.0f).ease(128, 1.0f);
    aimLight(scene, scene.addLight(cold), AimedItem::SpotLight, Vector3(11, -6, -5), Vector3(11, -6, 0));

    LwsLight gold = makeLight("gold", LwsLightType::Point, GoldLightColour, 13.0f);
    gold.intensityCurve.key(0, 0.8f, CurveShape::Hermite).ease(32, 1.0f).ease(128, 0.8f);
    aimLight(scene, scene.addLight(gold), AimedItem::SpotLight, Vector3(-12, -9, -4), Vector3(-12, -9, 0));

    // A faint fill so the wall never drops to pure black between the lights.
    LwsLight fill = makeLight("fill", LwsLightType::Directional, VirusLightColour);
    fill.intensity = 0.1f;
    aimLight(scene, scene.addLight(fill), AimedItem::DirectionalLight, Vector3(0, 10, -20), Vector3(0, 0, 0));
}

}  // namespace

std::vector<IntroPath> introPaths() { return {ring(), spiral(), wave(), lattice(), title()}; }

LwsWriter designIntroScene() {
    LwsWriter scene;
    for (const IntroPath& path : introPaths()) {
        int item = scene.addNullObject(path.name);
        Curve axes[3];
        int32_t shape = path.smooth ? CurveShape::TCB : CurveShape::Linear;
        for (size_t i = 0; i < path.points.size(); ++i) {
            axes[0].key(path.times[i], path.points[i].x, shape);
            axes[1].key(path.times[i], path.points[i].y, shape);
            axes[2].key(path.times[i], path.points[i].z, shape);
        }
        for (int k = 0; k < 3; ++k) scene.setChannel(item, k, axes[k]);
    }
    addCameras(scene);
    addLights(scene);
    return scene;
}

bool bakeIntroScene(const std::string& dataDir) { return savePartScene(designIntroScene(), dataDir, PartId::Intro); }

}  // namespace selvara::bake
