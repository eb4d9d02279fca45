#pragma once
// "data/scenes/spikeroom.lws", in the item order the spike room builds from (SpikeRoomLayout.h): item 0
// a null at the room's centre; 1 the figure; 2 and 3 the viruses; 4 and 5 the nulls whose paths the worms crawl
// along; 6 the sculpture; 7-72 the robot's 66 parts, parented into its skeleton and pivoted at their
// joints, walking a loop of the pin field on the beat and dancing beside the box block while it
// pumps; 73-79 the block's seven lettered columns. Then the four cameras and the lights: lamps under
// the ceiling, soft pools on the field, washes that rake the walls' pilasters and a gold key.
#include <string>

#include "engine/core/Vector3.h"
#include "scenes/LwsWriter.h"

namespace selvara::bake {

namespace spikeroom {
// Where the robot's pelvis is over the floor at a beat (it walks, stops to dance, walks on).
greyfern::Vector3 robotPosition(double beat);
// Point of worm w's path at a beat.
greyfern::Vector3 wormPoint(int worm, double beat);
}  // namespace spikeroom

LwsWriter designSpikeRoomScene();
bool bakeSpikeRoomScene(const std::string& dataDir);

}  // namespace selvara::bake
