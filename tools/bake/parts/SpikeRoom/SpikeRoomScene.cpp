#include "parts/SpikeRoom/SpikeRoomScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "meshes/RobotLayout.h"
#include "parts/PartFiles.h"
#include "parts/SpikeRoom/SpikeRoomTiming.h"
#include "scenes/Aim.h"
#include "scenes/Shots.h"

namespace selvara::bake {

using greyfern::Vector3;
using namespace spikeroom;

namespace {

constexpr double Pi = 3.14159265358979;
// Keys cover the part with a little to spare at both ends.
constexpr double FirstKey = Start - 2.0;
constexpr double LastKey = End + 2.0;
// The worms' paths start this far back: a worm reaches 64 beats behind its head.
constexpr double WormFirstKey = Start - 72.0;
// Keys per beat of the robot's joints: four, so the walk's two-beat swing stays round.
constexpr double JointStep = 0.25;

double smoothStep(double edge0, double edge1, double x) {
    double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// 1 while the robot dances beside the box block, easing in and out over about a beat.
double danceWeight(double beat) {
    return smoothStep(BoxesStart - 0.5, BoxesStart + 0.75, beat) - smoothStep(BoxesEnd - 0.75, BoxesEnd + 0.5, beat);
}

// Beats walked so far: the walk holds while the robot dances.
double walkTime(double beat) {
    if (beat < BoxesStart) return beat;
    if (beat < BoxesEnd) return BoxesStart;
    return beat - (BoxesEnd - BoxesStart);
}

// The walk goes anticlockwise round the ellipse (seen from above), a lap per LapBeats from its -x end.
double walkAngle(double beat) { return Pi + 2.0 * Pi * (walkTime(beat) - Start) / LapBeats; }

Curve held(float value) { return Curve().key(FirstKey, value).key(LastKey, value); }

void setScale(LwsWriter& scene, int item, float s) {
    for (int c = Channel::ScaleX; c <= Channel::ScaleZ; ++c) scene.setChannel(item, c, Curve::constant(s));
}

// ---- The objects ----

void addFigure(LwsWriter& scene) {
    int item = scene.addObjectLayer("Objects/mirelingish_too.lwo", 1);
    // Keyed over the whole part: the keys' span is when the figure exists.
    scene.setChannel(item, Channel::X, held(FigureSpot.x));
    scene.setChannel(item, Channel::Y, held(FigureSpot.y));
    scene.setChannel(item, Channel::Z, held(FigureSpot.z));
    // It turns slowly from side to side, once every two phrases.
    Curve heading;
    for (double beat = FirstKey; beat <= LastKey + 1e-9; beat += 2.0)
        heading.key(beat, float(-0.5 + 0.55 * std::sin(2.0 * Pi * (beat - Start) / 32.0)), CurveShape::TCB);
    scene.setChannel(item, Channel::Heading, heading);
    setScale(scene, item, 2.2f);
}

// The viruses bounce across the field, landing on every other beat, so that in the pins they press
// up as spiked domes rather than hanging over pillars.
Vector3 virusPoint(int virus, double beat) {
    const double t = beat - Start;
    const double bounce = std::fabs(std::sin(Pi * (beat + virus) * 0.5));
    if (virus == 0) {
        const double a = 2.0 * Pi * t / 32.0;
        return Vector3(float(-11.0 + 5.0 * std::cos(a)), float(2.3 + 1.0 * bounce), float(-5.0 + 5.0 * std::sin(a)));
    }
    const double a = 2.0 * Pi * t / 48.0;
    return Vector3(float(6.0 + 9.0 * std::sin(a)), float(2.3 + 0.8 * bounce), float(7.0 + 3.0 * std::sin(2.0 * a)));
}

void addViruses(LwsWriter& scene) {
    for (int v = 0; v < 2; ++v) {
        int item = scene.addObjectLayer("Objects/virus.lwo", 1);
        Curve channels[6];
        for (double beat = FirstKey; beat <= LastKey + 1e-9; beat += 0.5) {
            Vector3 p = virusPoint(v, beat);
            const float values[6] = {p.x, p.y, p.z, float(0.3 * (beat - Start) * (v ? -1.0 : 1.0)),
                                     float(0.4 * std::sin(beat * 0.37 + v)), float(0.3 * std::cos(beat * 0.23 + v))};
            for (int c = 0; c < 6; ++c) channels[c].key(beat, values[c], CurveShape::TCB);
        }
        for (int c = 0; c < 6; ++c) scene.setChannel(item, c, channels[c]);
        setScale(scene, item, 2.0f);
    }
}

void addWormPaths(LwsWriter& scene) {
    for (int w = 0; w < 2; ++w) {
        int item = scene.addNullObject(w == 0 ? "worm_path_1" : "worm_path_2");
        Curve axes[3];
        for (double beat = WormFirstKey; beat <= LastKey + 1e-9; beat += 2.0) {
            Vector3 p = spikeroom::wormPoint(w, beat);
            axes[0].key(beat, p.x, CurveShape::TCB);
            axes[1].key(beat, p.y, CurveShape::TCB);
            axes[2].key(beat, p.z, CurveShape::TCB);
        }
        for (int c = 0; c < 3; ++c) scene.setChannel(item, c, axes[c]);
    }
}

void addMogop(LwsWriter& scene) {
    int item = scene.addObjectLayer("Objects/mogop.lwo", 1);
    scene.place(item, MogopSpot.x, MogopSpot.y, MogopSpot.z, 0.4f);
    setScale(scene, item, 1.5f);
}

// ---- The robot ----

int partIndex(const char* name) {
    const auto& parts = robotParts();
    for (int i = 0; i < RobotPartCount; ++i)
        if (std::strcmp(parts[size_t(i)].name, name) == 0) return i;
    return -1;
}

// The file angles of the joints that move at a beat; every other part keeps its rest pose.
struct RobotPose {
    Vector3 position;
    float heading = 0.0f;
    float thigh[2] = {}, shin[2] = {}, foot[2] = {};
    float armPitch[2] = {}, armBank[2] = {}, forearm[2] = {};
    float torsoHeading = 0.0f, torsoBank = 0.0f;
    float headHeading = 0.0f, headPitch = 0.0f;
};

// Side 0 is the robot's right (-x in its own frame), side 1 its left. A negative pitch swings a
// hanging limb forward; a bank of the side's sign lifts an arm out sideways.
RobotPose robotPose(double beat, float walkHeading) {
    RobotPose pose;
    const double dance = danceWeight(beat);
    const double walk = 1.0 - dance;
    // The feet strike on the beats: the stride is widest on every beat, left and right in turn.
    const double phase = Pi * (beat + 0.5);
    const double swing = std::sin(phase);
    // Knees dip and arms pump on every beat of the dance, left arm on even beats, right on odd.
    const double dip = 0.5 + 0.5 * std::cos(2.0 * Pi * beat);
    const double pumpLeft = std::pow(0.5 + 0.5 * std::cos(Pi * beat), 2.0);
    const double pumpRight = std::pow(0.5 - 0.5 * std::cos(Pi * beat), 2.0);

    for (int side = 0; side < 2; ++side) {
        const double sign = side == 1 ? 1.0 : -1.0;
        // The left leg leads when the swing is positive.
        const double forward = -sign * swing;
        const double swingingForward = std::max(0.0, sign * std::cos(phase));
        pose.thigh[side] = float(0.3 * forward * walk - 0.45 * dip * dance);
        pose.shin[side] = float(0.6 * swingingForward * walk + 0.9 * dip * dance);
        pose.foot[side] = -(pose.thigh[side] + pose.shin[side]);
        const double pump = side == 1 ? pumpLeft : pumpRight;
        pose.armPitch[side] = float(-0.35 * forward * walk - 0.3 * pump * dance);
        pose.armBank[side] = float(sign * (0.12 + (0.5 + 1.9 * pump) * dance));
        pose.forearm[side] = float(-0.35 - 1.1 * pump * dance);
    }
    const Vector3 spot = robotPosition(beat);
    // Facing the block and the front of the room while it dances, swivelling every two bars.
    const float danceHeading = float(0.9 + 0.35 * std::sin(2.0 * Pi * beat / 8.0));
    pose.heading = float(walkHeading * walk + continuousHeading(danceHeading, walkHeading) * dance);
    const double rest = 3.0 * RobotScale;
    pose.position = Vector3(spot.x, float(rest - 0.12 * RobotScale * std::fabs(swing) * walk - 0.33 * RobotScale * dip * dance),
                            spot.z);
    pose.torsoHeading = float(0.1 * swing * walk);
    pose.torsoBank = float(0.18 * std::sin(Pi * beat) * dance);
    pose.headHeading = float(0.35 * std::sin(2.0 * Pi * beat / 16.0) * walk + 0.3 * std::sin(Pi * beat / 2.0) * dance);
    pose.headPitch = float(0.3 * dip * dance);
    return pose;
}

// The heading of the walk at a beat: along the ellipse, anticlockwise.
float walkHeading(double beat) {
    const double angle = walkAngle(beat);
    return float(std::atan2(-WalkRadiusX * std::sin(angle), WalkRadiusZ * std::cos(angle)));
}

void addRobot(LwsWriter& scene) {
    const auto& parts = robotParts();
    const int first = scene.itemCount();
    for (int i = 0; i < RobotPartCount; ++i) {
        const RobotPart& part = parts[size_t(i)];
        int item = scene.addObjectLayer("Objects/robot.lwo", i + 1);
        // Each part is modelled in place, so it sits at its pivot; the pelvis carries the walk.
        scene.setPivot(item, part.pivot[0], part.pivot[1], part.pivot[2]);
        scene.place(item, part.pivot[0], part.pivot[1], part.pivot[2]);
        if (part.parent >= 0) scene.setParent(item, first + part.parent);
    }

    const int pelvis = first + partIndex("pelvis");
    const int torso = first + partIndex("torso");
    const int head = first + partIndex("head");
    const char* const legNames[3][2] = {{"thigh_r", "thigh_l"}, {"shin_r", "shin_l"}, {"foot_r", "foot_l"}};
    const char* const armNames[2][2] = {{"upper_arm_r", "upper_arm_l"}, {"forearm_r", "forearm_l"}};

    Curve position[3], heading, torsoHeading, torsoBank, headHeading, headPitch;
    Curve thigh[2], shin[2], foot[2], armPitch[2], armBank[2], forearm[2];
    float lastHeading = walkHeading(FirstKey);
    for (double beat = FirstKey; beat <= LastKey + 1e-9; beat += JointStep) {
        const float along = continuousHeading(walkHeading(beat), lastHeading);
        lastHeading = along;
        const RobotPose pose = robotPose(beat, along);
        const int32_t shape = CurveShape::TCB;
        position[0].key(beat, pose.position.x, shape);
        position[1].key(beat, pose.position.y, shape);
        position[2].key(beat, pose.position.z, shape);
        heading.key(beat, pose.heading, shape);
        torsoHeading.key(beat, pose.torsoHeading, shape);
        torsoBank.key(beat, pose.torsoBank, shape);
        headHeading.key(beat, pose.headHeading, shape);
        headPitch.key(beat, pose.headPitch, shape);
        for (int side = 0; side < 2; ++side) {
            thigh[side].key(beat, pose.thigh[side], shape);
            shin[side].key(beat, pose.shin[side], shape);
            foot[side].key(beat, pose.foot[side], shape);
            armPitch[side].key(beat, pose.armPitch[side], shape);
            armBank[side].key(beat, pose.armBank[side], shape);
            forearm[side].key(beat, pose.forearm[side], shape);
        }
    }
    for (int c = 0; c < 3; ++c) scene.setChannel(pelvis, c, position[c]);
    scene.setChannel(pelvis, Channel::Heading, heading);
    setScale(scene, pelvis, RobotScale);
    scene.setChannel(torso, Channel::Heading, torsoHeading);
    scene.setChannel(torso, Channel::Bank, torsoBank);
    scene.setChannel(head, Channel::Heading, headHeading);
    scene.setChannel(head, Channel::Pitch, headPitch);
    for (int side = 0; side < 2; ++side) {
        scene.setChannel(first + partIndex(legNames[0][side]), Channel::Pitch, thigh[side]);
        scene.setChannel(first + partIndex(legNames[1][side]), Channel::Pitch, shin[side]);
        scene.setChannel(first + partIndex(legNames[2][side]), Channel::Pitch, foot[side]);
        const int arm = first + partIndex(armNames[0][side]);
        scene.setChannel(arm, Channel::Pitch, armPitch[side]);
        scene.setChannel(arm, Channel::Bank, armBank[side]);
        scene.setChannel(first + partIndex(armNames[1][side]), Channel::Pitch, forearm[side]);
    }
}

void addBoxColumns(LwsWriter& scene) {
    for (int j = 0; j < SpikeRoomLayout::BoxColumnCount; ++j) {
        int item = scene.addObjectLayer("Objects/pselvara1.lwo", j + 1);
        const float x = (float(j) - float(SpikeRoomLayout::BoxColumnCount - 1) * 0.5f) * BlockSpacing;
        scene.place(item, x, 0.0f, BlockZ);
    }
}

// ---- Cameras ----

struct Shot {
    Vector3 fromEye, toEye;
    Vector3 fromTarget, toTarget;
    // Eye and target are offsets from the robot's position instead of places in the room.
    bool followRobot = false;
};

// One shot per cut of the schedule, in the same order.
const Shot Shots[Cuts.size()] = {
    // 224: the room opens from a low corner; the sculpture, the robot setting off, the field.
    {{-30, 5, 29}, {-22, 6, 22}, {-6, 2, 2}, {-2, 2.5f, 0}},
    // 240: on the sculpture as it sinks into the pins; the viruses come out into the room.
    // From the sculpture's left: the second virus bounces past the right of the frame, not through it.
    {{-16, 6, 18}, {-14, 5.5f, 15}, {-6, 1.5f, 4}, {-6, 1.5f, 3}},
    // 256: high over the field (under the lamps) as the lead comes in: the worms cross, the robot
    // rounds the loop.
    {{-3, 19.5f, 19}, {4, 18.5f, 14}, {0, 0, -3}, {2, 0, -4}},
    // 272: tracking beside the robot on the last stretch of its lap.
    {{7, 4, 11}, {6, 5, 10}, {0, 4, 0}, {0, 3.5f, 0}, true},
    // 288: the box block from high in front as it starts to pump, its rings running away from it.
    {{0, 11, 27}, {-3, 9, 23}, {-3, 1, -2}, {-4, 1, -2}},
    // 296: along the rows of boxes from the right, far enough out that the virus bouncing past the
    // block's front stays a virus in the picture, not a wall across it.
    {{26, 5, 18}, {22, 5, 14}, {-2, 1, -2}, {-2, 1, -2}},
    // 304: high from behind, the robot dancing beyond the block.
    {{-4, 16, -26}, {-1, 14, -23}, {-4, 0, 0}, {-4, 0, 0}},
    // 312: the robot dancing at the field's end, the block pumping beside it, both in the frame.
    {{-2, 7, 23}, {-3, 7, 21}, {-4, 3, -1}, {-5, 3, -1}},
    // 320: tracking the robot as it walks on.
    {{-7, 5, 9}, {-8, 5.5f, 8}, {0, 3.5f, 0}, {0, 3.5f, 0}, true},
    // 336: round the figure.
    {{24, 6, 6}, {21, 7, -9}, {11, 3.5f, -6}, {11, 3.5f, -6}},
    // 344: the whole field, pulling back as the swirl peaks.
    {{24, 12, 30}, {30, 15, 34}, {0, 2, 0}, {0, 2, 0}},
    // 352: a push over the field on the fill, from the right of the virus's path so the swirl in
    // the pins shows beside it.
    {{10, 8, 24}, {8, 7, 21}, {0, 0.5f, -2}, {0, 0.5f, -2}},
};

void addCameras(LwsWriter& scene) {
    for (int c = 0; c < CameraCount; ++c) {
        int item = scene.addCamera();
        Curve channels[6];
        float lastHeading = 0.0f;
        for (size_t i = 0; i < Cuts.size(); ++i) {
            if (Cuts[i].camera != c) continue;
            const double start = Cuts[i].beat;
            const double end = i + 1 < Cuts.size() ? Cuts[i + 1].beat : End;
            const Shot& shot = Shots[i];
            // Half a beat beyond each end, so the shot holds its line right up to the cuts.
            for (double beat = start - 0.5; beat <= end + 0.5 + 1e-9; beat += 0.5) {
                const float s = glide(std::clamp((beat - start) / (end - start), 0.0, 1.0));
                Vector3 eye = shot.fromEye + (shot.toEye - shot.fromEye) * s;
                Vector3 target = shot.fromTarget + (shot.toTarget - shot.fromTarget) * s;
                if (shot.followRobot) {
                    const Vector3 robot = robotPosition(beat);
                    eye = eye + Vector3(robot.x, 0.0f, robot.z);
                    target = target + Vector3(robot.x, 0.0f, robot.z);
                }
                const Aim aim = aimAt(AimedItem::Camera, eye, target);
                if (beat == (start + end) / 2) scene.noteAim(item, beat, target);
                const float heading = continuousHeading(aim.heading, lastHeading);
                lastHeading = heading;
                const float values[6] = {eye.x, eye.y, eye.z, heading, aim.pitch, 0.0f};
                for (int k = 0; k < 6; ++k) channels[k].key(beat, values[k]);
            }
        }
        for (int k = 0; k < 6; ++k) scene.setChannel(item, k, channels[k]);
    }
}

// ---- Lights ----

// Places a light at `at` shining at `target`, noted for the check of baked scenes.
void aimLight(LwsWriter& scene, const LwsLight& light, AimedItem kind, const Vector3& at, const Vector3& target) {
    const int item = scene.addLight(light);
    const Aim aim = aimAt(kind, at, target);
    scene.place(item, at.x, at.y, at.z, aim.heading, aim.pitch, 0.0f);
    scene.noteAim(item, (Start + End) / 2, target);
}

// A level that jumps on every beat of the part and settles before the next.
Curve beatPulses(float rest, float peak) {
    Curve curve;
    curve.key(Start - 1.0, rest, CurveShape::Linear);
    for (double beat = Start; beat < End - 1e-9; beat += 1.0) {
        curve.key(beat - 0.02, rest, CurveShape::Linear);
        curve.key(beat, peak, CurveShape::Linear);
        curve.ease(beat + 0.6, rest);
    }
    return curve;
}

void addLights(LwsWriter& scene) {
    // Lamps under the ceiling: they read as a grid of small lights and throw the virus light down
    // onto the field and the walls, lifting a little on every kick.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            LwsLight lamp = makeLight("lamp", LwsLightType::Point, VirusLightColour, 55.0f);
            lamp.intensityCurve = beatPulses(0.75f, 0.95f);
            const int item = scene.addLight(lamp);
            scene.place(item, -22.0f + 22.0f * float(column), 21.0f, row ? 14.0f : -14.0f);
        }

    // Two soft pools straight down onto the field.
    for (int side = 0; side < 2; ++side) {
        LwsLight pool = makeLight("pool", LwsLightType::Projector, VirusLightColour, 34.0f, 34.0f, 14.0f);
        pool.intensity = 1.6f;
        const Vector3 ground(side ? 9.0f : -9.0f, 0.0f, side ? -3.0f : 1.0f);
        aimLight(scene, pool, AimedItem::ProjectorLight, ground + Vector3(0.0f, 23.0f, 0.01f), ground);
    }

    // Washes from the foot of each wall up its pilasters.
    for (int wall = 0; wall < 4; ++wall) {
        LwsLight wash = makeLight("wash", LwsLightType::Spot, VirusLightColour, 20.0f, 55.0f, 22.0f);
        wash.intensity = 1.4f;
        const float angle = float(wall) * float(Pi) * 0.5f;
        const Vector3 out(std::sin(angle), 0.0f, std::cos(angle));
        aimLight(scene, wash, AimedItem::SpotLight, out * 33.0f + Vector3(0, 0.6f, 0), out * 40.0f + Vector3(0, 13.0f, 0));
    }

    // The gold key on the field, strongest while the lettered block stands in it.
    LwsLight key = makeLight("gold", LwsLightType::Spot, GoldLightColour, 30.0f, 28.0f, 12.0f);
    key.intensityCurve.key(Start, 0.9f, CurveShape::Hermite)
        .ease(BoxesStart - 2.0, 1.0f)
        .ease(BoxesStart, 1.3f)
        .ease(BoxesEnd, 1.25f)
        .ease(BoxesEnd + 4.0, 1.0f);
    aimLight(scene, key, AimedItem::SpotLight, Vector3(16, 20, 24), Vector3(0, 1, -1));

    // A faint fill from above so nothing drops to pure black between the lights.
    LwsLight fill = makeLight("fill", LwsLightType::Directional, VirusLightColour);
    fill.intensity = 0.15f;
    aimLight(scene, fill, AimedItem::DirectionalLight, Vector3(10, 30, 20), Vector3(0, 0, 0));
}

}  // namespace

Vector3 spikeroom::robotPosition(double beat) {
    const double angle = walkAngle(beat);
    return Vector3(float(WalkRadiusX * std::cos(angle)), 0.0f, float(WalkRadiusZ * std::sin(angle)));
}

Vector3 spikeroom::wormPoint(int worm, double beat) {
    const double t = beat - WormFirstKey;
    if (worm == 0)
        return Vector3(float(-25.0 + 0.23 * t), float(1.1 + 0.7 * std::sin(2.0 * Pi * beat / 11.0)),
                       float(6.5 + 4.0 * std::sin(2.0 * Pi * t / 37.0)));
    return Vector3(float(25.0 - 0.21 * t), float(1.0 + 0.6 * std::sin(2.0 * Pi * beat / 13.0 + 1.0)),
                   float(-7.5 + 3.5 * std::sin(2.0 * Pi * t / 29.0 + 1.0)));
}

LwsWriter designSpikeRoomScene() {
    LwsWriter scene;
    scene.addNullObject("spikeroom");
    addFigure(scene);
    addViruses(scene);
    addWormPaths(scene);
    addMogop(scene);
    addRobot(scene);
    addBoxColumns(scene);
    addCameras(scene);
    addLights(scene);
    return scene;
}

bool bakeSpikeRoomScene(const std::string& dataDir) {
    return savePartScene(designSpikeRoomScene(), dataDir, PartId::SpikeRoom);
}

}  // namespace selvara::bake
