/*
 * Builds a jointed robot as one mesh with a separate range for each part, and hands out the
 * matching pivots and parents. The recipes pair a part's layout data with a function that draws
 * it. robotParts copies the layout half of the table and buildRobot runs the drawing half, so
 * index i means the same part in both. Parents are plain indices into that order, which makes the
 * order of the recipes part of the data.
 */
#include <cmath>
#include <deque>
#include <functional>
#include <string>

#include "common/Shapes.h"
#include "meshes/Meshes.h"
#include "meshes/RobotLayout.h"

namespace selvara::bake {

namespace {
constexpr float Pi = 3.14159265f;

struct PartRecipe {
    RobotPart part;
    // Runs later, when buildRobot walks the table, so the lambdas capture loop variables and
    // offsets by value; references would dangle by then.
    std::function<void(MeshBuilder&)> build;
};

Vector3 v3(float x, float y, float z) { return {x, y, z}; }

// A limb segment between two joints, as a tapered tube with rounded ends.
void limb(MeshBuilder& b, Vector3 from, Vector3 to, float r0, float r1) {
    // The middle point gets the mean radius, so the taper is even: the upper arm goes 0.16, 0.145,
    // 0.13.
    addTube(b, {from, from + (to - from) * 0.5f, to}, {r0, (r0 + r1) * 0.5f, r1}, 12);
}
void ball(MeshBuilder& b, Vector3 c, float r) { addSphere(b, c, r, 10, 16); }
// Takes a centre and half extents: the foot, centred at y = 0.11 with half height 0.11, spans 0 to
// 0.22 and so stands on the ground.
void block(MeshBuilder& b, Vector3 c, Vector3 half, float bevel = 0.04f) {
    addBevelBox(b, c - half, c + half, bevel, 0.0f);
}

std::vector<PartRecipe> recipes() {
    std::vector<PartRecipe> list;
    // A part's index is the list size just before it is added. Each parent has a lower index than
    // its child, so one forward pass can build the hierarchy; inserting a part shifts the later
    // indices, and literal parents must follow.
    auto add = [&](const char* name, Vector3 pivot, int parent, std::function<void(MeshBuilder&)> build) {
        list.push_back({{name, {pivot.x, pivot.y, pivot.z}, parent}, std::move(build)});
    };
    // Core: 0 pelvis, 1–3 spine, 4 torso, 5 chest plate, 6 neck, 7 head, 8 visor.
    add("pelvis", v3(0, 3.0f, 0), -1, [](MeshBuilder& b) { block(b, v3(0, 2.95f, 0), v3(0.55f, 0.22f, 0.32f)); });
    // Spine piece i lands at index i + 1, so parent i is the piece below it, or the pelvis for i =
    // 0.
    for (int i = 0; i < 3; ++i)
        add(i == 0 ? "spine1" : (i == 1 ? "spine2" : "spine3"), v3(0, 3.2f + i * 0.16f, -0.05f), i == 0 ? 0 : i,
            [i](MeshBuilder& b) {
                b.setFrame(Frame::translate(v3(0, 3.17f + i * 0.16f, -0.05f)));
                addCylinder(b, 0.2f - i * 0.02f, 0.0f, 0.12f, 16);
                b.setFrame(Frame());
            });
    add("torso", v3(0, 3.65f, 0), 3, [](MeshBuilder& b) {
        b.setFrame(Frame::translate(v3(0, 3.65f, 0)));
        addLathe(b, {{0, 0}, {0.45f, 0.02f}, {0.62f, 0.4f}, {0.7f, 0.85f}, {0.55f, 1.05f}, {0, 1.1f}}, 8, 1.0f, 0.5f);
        b.setFrame(Frame());
    });
    add("chest_plate", v3(0, 4.2f, 0.4f), 4, [](MeshBuilder& b) { block(b, v3(0, 4.25f, 0.55f), v3(0.42f, 0.3f, 0.1f), 0.05f); });
    add("neck", v3(0, 4.75f, 0), 4, [](MeshBuilder& b) {
        b.setFrame(Frame::translate(v3(0, 4.72f, 0)));
        addCylinder(b, 0.14f, 0.0f, 0.22f, 14);
        b.setFrame(Frame());
    });
    add("head", v3(0, 4.95f, 0), 6, [](MeshBuilder& b) { block(b, v3(0, 5.25f, 0), v3(0.36f, 0.32f, 0.34f), 0.1f); });
    add("visor", v3(0, 5.3f, 0.34f), 7, [](MeshBuilder& b) { block(b, v3(0, 5.3f, 0.37f), v3(0.3f, 0.08f, 0.04f), 0.02f); });
    // 9–10 eyes, 11–12 antennas, 13–14 ear discs.
    for (int s = -1; s <= 1; s += 2) {
        // Centred at z = 0.41, the visor's front face (0.37 + 0.04), so half of each eye stands
        // out.
        add(s < 0 ? "eye_r" : "eye_l", v3(s * 0.14f, 5.3f, 0.42f), 8, [s](MeshBuilder& b) { ball(b, v3(s * 0.14f, 5.3f, 0.41f), 0.06f); });
    }
    for (int s = -1; s <= 1; s += 2)
        add(s < 0 ? "antenna_r" : "antenna_l", v3(s * 0.22f, 5.57f, -0.1f), 7, [s](MeshBuilder& b) {
            addTube(b, {v3(s * 0.22f, 5.55f, -0.1f), v3(s * 0.3f, 5.9f, -0.15f), v3(s * 0.42f, 6.15f, -0.25f)}, {0.025f, 0.02f, 0.015f}, 8);
            ball(b, v3(s * 0.42f, 6.17f, -0.25f), 0.05f);
        });
    for (int s = -1; s <= 1; s += 2)
        add(s < 0 ? "ear_r" : "ear_l", v3(s * 0.36f, 5.25f, 0), 7, [s](MeshBuilder& b) {
            // addCylinder builds along y; the quarter turn lays the axis along x before the
            // translation moves the disc to the side of the head.
            b.setFrame(Frame::translate(v3(s * 0.36f, 5.25f, 0)) * Frame::rotateZ(Pi / 2));
            addCylinder(b, 0.16f, -0.05f, 0.05f, 20);
            b.setFrame(Frame());
        });
    // 15 backpack, 16–17 exhausts, 18–19 shoulder pads.
    add("backpack", v3(0, 4.2f, -0.6f), 4, [](MeshBuilder& b) { block(b, v3(0, 4.2f, -0.72f), v3(0.4f, 0.4f, 0.16f), 0.06f); });
    for (int s = -1; s <= 1; s += 2)
        add(s < 0 ? "exhaust_r" : "exhaust_l", v3(s * 0.25f, 4.5f, -0.8f), 15, [s](MeshBuilder& b) {
            b.setFrame(Frame::translate(v3(s * 0.25f, 4.45f, -0.8f)));
            addCylinder(b, 0.07f, 0.0f, 0.45f, 12);
            b.setFrame(Frame());
        });
    for (int s = -1; s <= 1; s += 2)
        add(s < 0 ? "shoulder_pad_r" : "shoulder_pad_l", v3(s * 0.85f, 4.55f, 0), 4, [s](MeshBuilder& b) {
            b.setFrame(Frame::translate(v3(s * 0.85f, 4.45f, 0)) * Frame::scale({1.0f, 0.6f, 1.0f}));
            addLathe(b, {{0.35f, 0.0f}, {0.33f, 0.2f}, {0.25f, 0.35f}, {0.0f, 0.42f}}, 16);
            b.setFrame(Frame());
        });
    // Arms, 16 parts a side: shoulder, upper arm, elbow, forearm, wrist, palm, thumb (2), fingers (4 × 2).
    for (int s = -1; s <= 1; s += 2) {
        // Index of this side's shoulder: 20 for the right arm, 36 for the left. The parents below
        // count from it, so base + 5 is the palm.
        int base = static_cast<int>(list.size());
        std::string side = s < 0 ? "_r" : "_l";
        float x = s * 0.85f;
        // RobotPart keeps only a char pointer, so the joined names need lasting storage. The deque
        // is static, and its push_back leaves existing elements in place, so earlier c_str
        // pointers stay valid; a growing vector could move the strings.
        auto name = [side](const char* n) { static std::deque<std::string> names; names.push_back(n + side); return names.back().c_str(); };
        add(name("shoulder"), v3(x, 4.3f, 0), 4, [x](MeshBuilder& b) { ball(b, v3(x, 4.3f, 0), 0.22f); });
        add(name("upper_arm"), v3(x, 4.3f, 0), base, [x, s](MeshBuilder& b) { limb(b, v3(x, 4.2f, 0), v3(x + s * 0.1f, 3.45f, 0), 0.16f, 0.13f); });
        add(name("elbow"), v3(x + s * 0.1f, 3.4f, 0), base + 1, [x, s](MeshBuilder& b) { ball(b, v3(x + s * 0.1f, 3.4f, 0), 0.15f); });
        add(name("forearm"), v3(x + s * 0.1f, 3.4f, 0), base + 2, [x, s](MeshBuilder& b) {
            limb(b, v3(x + s * 0.1f, 3.35f, 0.02f), v3(x + s * 0.12f, 2.65f, 0.12f), 0.15f, 0.11f);
        });
        add(name("wrist"), v3(x + s * 0.12f, 2.6f, 0.12f), base + 3, [x, s](MeshBuilder& b) {
            b.setFrame(Frame::translate(v3(x + s * 0.12f, 2.55f, 0.12f)));
            addCylinder(b, 0.1f, 0.0f, 0.1f, 12);
            b.setFrame(Frame());
        });
        add(name("palm"), v3(x + s * 0.12f, 2.55f, 0.12f), base + 4, [x, s](MeshBuilder& b) {
            block(b, v3(x + s * 0.12f, 2.4f, 0.12f), v3(0.06f, 0.14f, 0.13f), 0.03f);
        });
        for (int k = 0; k < 2; ++k)
            add(name(k == 0 ? "thumb1" : "thumb2"), v3(x + s * 0.12f, 2.45f + 0.0f, 0.25f + k * 0.1f), base + 5 + k, [x, s, k](MeshBuilder& b) {
                limb(b, v3(x + s * 0.12f, 2.45f - k * 0.06f, 0.25f + k * 0.1f), v3(x + s * 0.12f, 2.39f - k * 0.06f, 0.34f + k * 0.1f), 0.035f, 0.03f);
            });
        for (int f = 0; f < 4; ++f)
            for (int k = 0; k < 2; ++k) {
                static const char* Finger[4][2] = {{"finger1a", "finger1b"}, {"finger2a", "finger2b"}, {"finger3a", "finger3b"}, {"finger4a", "finger4b"}};
                float z = 0.03f + f * 0.06f;
                float y0 = 2.26f - k * 0.12f;
                // For the outer segment, list.size() - 1 is the inner one just added, as the
                // argument is evaluated before add pushes.
                add(name(Finger[f][k]), v3(x + s * 0.12f, y0, z), k == 0 ? base + 5 : static_cast<int>(list.size()) - 1,
                    [x, s, z, y0](MeshBuilder& b) { limb(b, v3(x + s * 0.12f, y0, z), v3(x + s * 0.12f, y0 - 0.11f, z), 0.028f, 0.024f); });
            }
    }
    // Legs, 7 parts a side: hip, thigh, knee, shin, ankle, foot, toe.
    for (int s = -1; s <= 1; s += 2) {
        // 52 for the right leg and 59 for the left; below the hip, each part hangs from the one
        // before it.
        int base = static_cast<int>(list.size());
        std::string side = s < 0 ? "_r" : "_l";
        auto name = [side](const char* n) { static std::deque<std::string> names; names.push_back(n + side); return names.back().c_str(); };
        float x = s * 0.32f;
        add(name("hip"), v3(x, 2.75f, 0), 0, [x](MeshBuilder& b) { ball(b, v3(x, 2.75f, 0), 0.2f); });
        add(name("thigh"), v3(x, 2.75f, 0), base, [x](MeshBuilder& b) { limb(b, v3(x, 2.65f, 0), v3(x, 1.65f, 0.05f), 0.2f, 0.16f); });
        add(name("knee"), v3(x, 1.6f, 0.05f), base + 1, [x](MeshBuilder& b) { block(b, v3(x, 1.6f, 0.1f), v3(0.15f, 0.13f, 0.15f), 0.05f); });
        add(name("shin"), v3(x, 1.55f, 0.05f), base + 2, [x](MeshBuilder& b) {
            // Modelled upwards from y = 0.35 to 1.5, ending inside the knee block that starts at
            // 1.47, although its pivot is at the top.
            b.setFrame(Frame::translate(v3(x, 0.35f, 0.02f)));
            addLathe(b, {{0, 0}, {0.15f, 0.0f}, {0.19f, 0.7f}, {0.16f, 1.15f}, {0, 1.15f}}, 10, 1.0f, 0.5f);
            b.setFrame(Frame());
        });
        add(name("ankle"), v3(x, 0.3f, 0.02f), base + 3, [x](MeshBuilder& b) { ball(b, v3(x, 0.3f, 0.02f), 0.12f); });
        add(name("foot"), v3(x, 0.3f, 0.02f), base + 4, [x](MeshBuilder& b) { block(b, v3(x, 0.11f, 0.12f), v3(0.17f, 0.11f, 0.3f), 0.05f); });
        add(name("toe"), v3(x, 0.08f, 0.42f), base + 5, [x](MeshBuilder& b) { block(b, v3(x, 0.07f, 0.52f), v3(0.16f, 0.07f, 0.1f), 0.03f); });
    }
    return list;
}

// Built on the first call and kept for the rest of the program, so both callers read one table and
// the name pointers are made once.
const std::vector<PartRecipe>& recipeTable() {
    static const std::vector<PartRecipe> table = recipes();
    return table;
}
}  // namespace

const std::array<RobotPart, RobotPartCount>& robotParts() {
    static const std::array<RobotPart, RobotPartCount> parts = [] {
        std::array<RobotPart, RobotPartCount> out{};
        const std::vector<PartRecipe>& table = recipeTable();
        // The double bound keeps both containers in range; for them to line up, RobotPartCount
        // must equal the number of recipes, 20 + 2 · 16 + 2 · 7 = 66.
        for (int i = 0; i < RobotPartCount && i < static_cast<int>(table.size()); ++i) out[i] = table[i].part;
        return out;
    }();
    return parts;
}

MeshBuilder buildRobot() {
    MeshBuilder b;
    for (const PartRecipe& recipe : recipeTable()) {
        b.beginRange();
        // Some recipes draw without setting a frame, so each starts from the default one and
        // cannot inherit a placement from the part before.
        b.setFrame(Frame());
        recipe.build(b);
    }
    b.endRange();
    b.setFrame(Frame());
    return b;
}

}  // namespace selvara::bake
