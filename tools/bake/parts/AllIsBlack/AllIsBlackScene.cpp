#include "parts/AllIsBlack/AllIsBlackScene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Assert.h"
#include "parts/AllIsBlack/AllIsBlackPath.h"
#include "parts/AllIsBlack/AllIsBlackTiming.h"
#include "scenes/Aim.h"

namespace selvara::bake {

using greyfern::Vector3;
using namespace allisblack;

namespace {

constexpr double Pi = 3.14159265358979;
const Vector3 Up(0.0f, 1.0f, 0.0f);
// Keys of the path and the cameras, this many per beat.
constexpr double KeyStep = 0.5;
// The virus spins this fast (radians per beat) about its heading axis, and slower about its pitch.
constexpr double Spin = 0.35;

Vector3 sideOf(const Vector3& forward) {
    Vector3 side(-forward.z, 0.0f, forward.x);
    float length = side.length();
    return length > 1e-5f ? side * (1.0f / length) : Vector3(1.0f, 0.0f, 0.0f);
}

// Keeps a point a little above the ground.
Vector3 aboveGround(Vector3 p, float margin) {
    p.y = std::max(p.y, groundHeight(p.x, p.z) + margin);
    return p;
}

float unwrap(float angle, float previous) {
    while (angle - previous > float(Pi)) angle -= float(2.0 * Pi);
    while (angle - previous < -float(Pi)) angle += float(2.0 * Pi);
    return angle;
}

void addPath(LwsWriter& scene) {
    const int item = scene.addObjectLayer("Objects/virus-1.lwo", 1);
    GF_ASSERT(item == PathItem);
    Curve channels[9];
    for (double beat = SectionStart; beat <= SectionEnd + 1e-9; beat += KeyStep) {
        const Vector3 p = virusPosition(beat);
        const double t = beat - SectionStart;
        const float values[9] = {p.x, p.y, p.z, float(Spin * t), float(0.3 * std::sin(t * 0.4)),
                                 float(0.2 * std::sin(t * 0.27)), 0.55f, 0.55f, 0.55f};
        for (int c = 0; c < 9; ++c) channels[c].key(beat, values[c], CurveShape::TCB);
    }
    for (int c = 0; c < 9; ++c) scene.setChannel(item, c, channels[c]);
}

Vector3 eyeAt(double beat);

// Words of a line stand one above the other, this many cap heights apart.
constexpr float LineSpacing = 1.5f;

// Keys of a word's turn towards the camera, this many per beat.
constexpr double FacingStep = 0.25;

// One word: it pops up on its beat in its place in the line, then rises slowly until it is hidden two
// beats after its last key. All the while it turns to face the eye of the shot on screen, and on
// every cut it turns at once to the new shot's eye, so no camera sees it edge-on.
void addWord(LwsWriter& scene, const Line& line, size_t indexInLine) {
    const int item = scene.addObjectLayer("Objects/text-1.lwo", scene.itemCount());
    const double appear = line.appear[indexInLine];
    const double settled = appear + 0.35;
    const double last = line.gone - 2.0;
    GF_ASSERT(last > settled);
    const Vector3 centre = virusPosition(line.reached) + Up * line.height +
                           sideOf(virusForward(line.reached)) * line.side;
    const float above = float(line.appear.size() - 1 - indexInLine) * LineSpacing * line.scale;
    const Vector3 at = centre + Up * above;

    struct Pose {
        double beat;
        Vector3 position;
        float bank, scale;
        int32_t shape;
    };
    const Pose poses[3] = {
        {appear, at - Up * 0.6f, 0.35f, 0.02f, CurveShape::Linear},
        {settled, at, 0.0f, line.scale, CurveShape::Hermite},
        {last, at + Up * 0.3f, 0.0f, line.scale * 1.04f, CurveShape::Linear},
    };
    Curve channels[9];
    for (const Pose& pose : poses) {
        const float values[9] = {pose.position.x, pose.position.y, pose.position.z, 0.0f, 0.0f,
                                 pose.bank, pose.scale, pose.scale, pose.scale};
        for (int c = 0; c < 9; ++c)
            if (c != Channel::Heading && c != Channel::Pitch) channels[c].key(pose.beat, values[c], pose.shape);
    }

    // The turn: keys on a grid and on every cut while the word is up, the cut's key a step.
    std::vector<std::pair<double, bool>> beats;
    // Keys end with the word's last key: the part hides a word two beats after it.
    for (double beat = appear; beat < last; beat += FacingStep) beats.push_back({beat, false});
    beats.push_back({last, false});
    for (const Cut& cut : Cuts)
        if (cut.beat > appear && cut.beat < last) beats.push_back({cut.beat, true});
    std::sort(beats.begin(), beats.end());
    float lastHeading = 0.0f;
    bool first = true;
    for (const auto& [beat, cut] : beats) {
        const float rise = float(std::clamp((beat - settled) / (last - settled), 0.0, 1.0)) * 0.3f;
        const Aim aim = aimAt(AimedItem::SpotLight, at + Up * rise, eyeAt(beat));
        // The word spins in as it pops up.
        const float spin = beat < settled ? float(-0.7 * (settled - beat) / (settled - appear)) : 0.0f;
        const float heading = first ? aim.heading : unwrap(aim.heading, lastHeading);
        lastHeading = heading;
        first = false;
        if (cut) {
            channels[Channel::Heading].step(beat, heading + spin);
            channels[Channel::Pitch].step(beat, aim.pitch);
        } else {
            channels[Channel::Heading].key(beat, heading + spin);
            channels[Channel::Pitch].key(beat, aim.pitch);
        }
    }
    for (int c = 0; c < 9; ++c) scene.setChannel(item, c, channels[c]);
}

void addWords(LwsWriter& scene) {
    for (const Line& line : lines())
        for (size_t w = 0; w < line.appear.size(); ++w) addWord(scene, line, w);
    GF_ASSERT(scene.itemCount() == FirstWordItem + WordCount);
}

// Where the eye is and what it looks at during a shot, at beat t and progress s (0..1) of the shot.
struct View {
    Vector3 eye;
    Vector3 target;
};

View shotView(int shot, double t, double s) {
    const Vector3 p = virusPosition(t);
    const Vector3 f = virusForward(t);
    const Vector3 side = sideOf(f);
    View v{};
    switch (shot) {
    case 0: {  // a fixed eye on the valley's side ahead, craning down as the virus dives in
        const Vector3 eye = virusPosition(SectionStart + 13.0) + sideOf(virusForward(SectionStart + 13.0)) * 9.0f + Up * 9.0f;
        v.eye = eye + Up * float(-3.0 * s);
        v.target = p + f * 3.0f;
        break;
    }
    case 1:  // chasing, low, a little to the left
        v.eye = p - f * 7.5f + Up * 2.2f - side * 1.5f;
        v.target = virusPosition(t + 2.5) + Up * 0.8f;
        break;
    case 2:  // tracking beside and above the rails, easing forward along them
        v.eye = p + side * 6.0f + Up * float(4.2 - 0.8 * s) - f * float(2.5 - 4.0 * s);
        // Aimed above the virus, so the lines standing beside the rails stay inside the frame's top.
        v.target = p + f * 1.5f + Up * 1.2f;
        break;
    case 3:  // in front and to the side, looking back at the virus coming on, the trail behind it
        v.eye = virusPosition(t + 3.5 - 1.5 * s) + Up * 1.6f + side * 5.0f;
        v.target = p - f * 2.5f;
        break;
    case 4:  // chasing high and to the right
        v.eye = p - f * 9.0f + Up * 4.0f + side * 2.5f;
        v.target = virusPosition(t + 3.0) + Up * 0.5f;
        break;
    case 5:  // wide beside the pipe, drifting back
        v.eye = p - side * 9.0f + Up * 3.5f + f * float(3.0 - 4.0 * s);
        v.target = p + f * 2.0f + Up * 0.8f;
        break;
    case 6: {  // the break: circling the virus
        const double angle = (40.0 + 200.0 * s) * Pi / 180.0;
        const Vector3 around = f * float(-std::cos(angle)) + side * float(std::sin(angle));
        v.eye = p + around * 7.0f + Up * float(2.5 - 1.0 * s);
        v.target = p + Up * 0.3f;
        break;
    }
    case 7:  // low and fast behind it
        v.eye = p - f * 5.5f + Up * 1.2f + side * 0.8f;
        v.target = virusPosition(t + 2.0) + Up * 0.6f;
        break;
    case 8:  // high on the valley's side, following, the path winding ahead below
        v.eye = p + side * 12.0f + Up * float(10.0 - 2.0 * s) - f * 8.0f;
        v.target = p + f * 4.0f;
        break;
    case 9:  // it comes at the eye again, seen from the side so its trail shows
        v.eye = virusPosition(t + 6.0 - 2.5 * s) + Up * 2.4f - side * 5.0f;
        v.target = p - f * 1.5f + Up * float(2.6 - 1.0 * s);
        break;
    default:  // pulling up and away as it climbs
        v.eye = p - f * float(8.0 + 10.0 * s) + Up * float(3.0 + 7.0 * s) + side * 4.5f;
        v.target = virusPosition(t + 1.0);
        break;
    }
    v.eye = aboveGround(v.eye, 1.5f);
    return v;
}

// The eye of whichever shot is on screen at the beat.
Vector3 eyeAt(double beat) {
    size_t i = 0;
    while (i + 1 < Cuts.size() && Cuts[i + 1].beat <= beat) ++i;
    const double start = Cuts[i].beat;
    const double end = i + 1 < Cuts.size() ? Cuts[i + 1].beat : SectionEnd;
    return shotView(Cuts[i].camera, beat, std::clamp((beat - start) / (end - start), 0.0, 1.0)).eye;
}

void addCameras(LwsWriter& scene) {
    for (size_t i = 0; i < Cuts.size(); ++i) {
        const int item = scene.addCamera();
        const double start = Cuts[i].beat;
        const double end = i + 1 < Cuts.size() ? Cuts[i + 1].beat : SectionEnd;
        Curve channels[6];
        float lastHeading = 0.0f;
        bool first = true;
        // Half a beat beyond each end, so the shot holds its line right up to the cuts.
        for (double beat = start - 0.5; beat <= end + 0.5 + 1e-9; beat += KeyStep * 0.5) {
            const double s = std::clamp((beat - start) / (end - start), 0.0, 1.0);
            const View v = shotView(Cuts[i].camera, beat, s);
            const Aim aim = aimAt(AimedItem::Camera, v.eye, v.target);
            const float heading = first ? aim.heading : unwrap(aim.heading, lastHeading);
            first = false;
            lastHeading = heading;
            const float values[6] = {v.eye.x, v.eye.y, v.eye.z, heading, aim.pitch, 0.0f};
            for (int c = 0; c < 6; ++c) channels[c].key(beat, values[c], CurveShape::TCB);
        }
        for (int c = 0; c < 6; ++c) scene.setChannel(item, c, channels[c]);
    }
}

// A low moon, cold and dim: enough to show the valley's shape, never enough to light it.
void addMoon(LwsWriter& scene) {
    LwsLight moon;
    moon.name = "moon";
    moon.type = LwsLightType::Directional;
    moon.color[0] = 0.45f, moon.color[1] = 0.55f, moon.color[2] = 0.8f;
    moon.intensity = 1.0f;
    const Vector3 from(-60.0f, 70.0f, 90.0f), to(0.0f, 0.0f, 0.0f);
    const Aim aim = aimAt(AimedItem::DirectionalLight, from, to);
    scene.place(scene.addLight(moon), from.x, from.y, from.z, aim.heading, aim.pitch, 0.0f);
}

}  // namespace

namespace allisblack {

std::vector<Line> lines() {
    const std::vector<double> notes = timing::wordNoteBeats();
    GF_ASSERT(notes.size() == 9);
    auto sung = [&](size_t first) { return std::vector<double>(notes.begin() + first, notes.begin() + first + 3); };
    return {
        {sung(0), 364, 364.5, 2.2f, 0.9f, 0.55f},                    // ALL IS BLACK
        {{362, 363, 364, 365}, 368.5, 369, -4.5f, 0.3f, 0.5f},        // LIGHT FOLLOWS THE VIRUS
        {{366, 367, 368, 369}, 372, 372.5, -2.5f, 0.6f, 0.5f},        // THROUGH STEEL AND STONE, beside the rails
        {{374, 375, 376, 377}, 372, 379.5, 1.5f, 1.8f, 0.7f},         // WE ARE THE SIGNAL, left behind
        {sung(3), 383.5, 384, -1.5f, 1.4f, 0.65f},                    // IN THE NOISE
        {{381, 382, 383, 384, 385}, 388.5, 389, 3.5f, 0.2f, 0.45f},    // NOTHING MOVES WITHOUT A BEAT
        {sung(6), 392, 392.5, 2.5f, 0.6f, 0.6f},                      // COLD BLUE FIRE
        {{395, 396, 397, 398}, 421, 426, -1.0f, 0.8f, 0.9f},           // UNDER A DEAD SKY, left behind in the valley
    };
}

}  // namespace allisblack

LwsWriter designAllIsBlackScene() {
    LwsWriter scene;
    scene.addObjectLayer("Objects/terrain-1.lwo", 1);
    addWords(scene);
    addPath(scene);
    addCameras(scene);
    addMoon(scene);
    return scene;
}

bool bakeAllIsBlackScene(const std::string& dataDir) {
    std::error_code error;
    std::filesystem::create_directories(dataDir + "/scenes", error);
    return designAllIsBlackScene().save(dataDir + "/scenes/allisblack.lws");
}

}  // namespace selvara::bake
