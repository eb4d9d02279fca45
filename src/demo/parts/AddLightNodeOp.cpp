/*
 * Puts a separate cube light under the node of each object layer; other scene items return before
 * a light is made.
 */
#include "demo/parts/AddLightNodeOp.h"

#include "engine/resources/Registry.h"
#include "engine/scene/Light.h"

using namespace greyfern;

namespace selvara {

void AddLightNodeOp::apply(Ref<Node>& node, const SceneItem& item) {
    if (item.kind != SceneItemKind::ObjectLayer) return;
    Ref<Node> light(new CubeLight(colour(), Intensity, Range, TextureRegistry::get("cubemaps/viruslight")));
    interpose(node, light);
}

}  // namespace selvara
