#pragma once
// The show's meshes: every .rmsh file of the shared mesh list, built from the shapes of common/Shapes.h.
// All meshes carry position, normal, tangent and texture coordinate (48-byte vertices), so that any of
// the show's programs, bump-mapped or not, finds the attributes it declares. Units are the scenes'
// world units; y is up. Where a part draws sub-meshes separately, the ranges are listed in the recipe
// (bell-1: body, crown, three rings, spikes; robot-1: the 66 parts of RobotLayout.h; and so on).
#include <string>
#include <vector>

#include "common/MeshBuilder.h"

namespace selvara::bake {

struct NamedMesh {
    std::string name;  // file name below data/models/
    MeshBuilder mesh;
};

// Every mesh of the shared list, in list order, tangents computed.
std::vector<NamedMesh> designMeshes();
bool bakeMeshes(const std::string& dataDir);

// Recipes that live in their own files.
MeshBuilder buildBell();
MeshBuilder buildBellTower();
MeshBuilder buildRobot();
MeshBuilder buildCreature();
MeshBuilder buildAnimal();
MeshBuilder buildTerrain();
MeshBuilder buildText();

// Adds the bell's body to b (rim radius 1 at y = 0, crown top near y = 1.85).
void addBellBody(MeshBuilder& b);
void addBellCrown(MeshBuilder& b);
void addBellRing(MeshBuilder& b, int ring);

}  // namespace selvara::bake
