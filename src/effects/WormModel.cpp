/*
 * Looks up the current mesh when applied, so Worm::update must run before this node, not between
 * it and the draw.
 */
#include "effects/WormModel.h"

#include "engine/core/Assert.h"
#include "engine/scene/StateSet.h"

namespace selvara {

WormModel::WormModel(const greyfern::Ref<Worm>& worm_) : worm(worm_) { GF_ASSERT(worm); }

void WormModel::apply(greyfern::StateSet& set) {
    const greyfern::Mesh& mesh = *worm->meshes[worm->current];
    set.device->bindVertexBuffer(mesh.vertexBuffer);
    set.device->bindIndexBuffer(mesh.indexBuffer);
}

}  // namespace selvara
