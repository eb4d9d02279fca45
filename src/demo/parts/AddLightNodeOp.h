#pragma once
// Gives every object layer the scene reader builds its own blue-white cube light, hung directly below
// the object node so that the light moves and turns with it and casts the lattice of
// "cubemaps/viruslight" around it. Null objects get nothing. The cube map is looked up in the shared
// texture registry when the light is made, so the registry must be filled first (load time only).
#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/core/Vector3.h"

namespace selvara {

class AddLightNodeOp : public greyfern::LightwaveSceneLoader::NodeOp {
public:
    static constexpr float Intensity = 1.0f;
    static constexpr float Range = 15.0f;
    static greyfern::Vector3 colour() { return greyfern::Vector3(0.8f, 0.9f, 1.0f); }

    void apply(greyfern::Ref<greyfern::Node>& node, const greyfern::SceneItem& item) override;
};

}  // namespace selvara
