#pragma once
// The robot's 66 parts, in range order (scene object layer = index + 1). Each part is modelled in
// place, so with no transforms the robot stands assembled, feet on y = 0, facing +z, 6 units tall; the
// pivot is the joint a part turns about (the scene file's pivot point for that layer). Parents name the
// part a joint hangs from, for building the scene's hierarchy; −1 is the pelvis, the root.
#include <array>

namespace selvara::bake {

struct RobotPart {
    const char* name;
    float pivot[3];
    int parent;
};

inline constexpr int RobotPartCount = 66;

// Filled in Robot.cpp; the order is fixed there.
const std::array<RobotPart, RobotPartCount>& robotParts();

}  // namespace selvara::bake
