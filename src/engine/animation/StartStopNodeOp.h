#pragma once
// Shows an animated object only while it moves: from the first key of any of its channels until two
// beats after the last one. Channels that are missing or have no keys do not count; an object whose
// keys all sit at one time gets nothing.
#include "engine/animation/LightwaveSceneLoader.h"

namespace greyfern {

class StartStopNodeOp : public LightwaveSceneLoader::NodeOp {
public:
    void apply(Ref<Node>& node, const SceneItem& item) override;
};

}  // namespace greyfern
