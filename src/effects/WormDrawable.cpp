/*
 * Draws the current mesh's range with whatever index buffer the device has bound, so the matching
 * WormModel must have been applied first.
 */
#include "effects/WormDrawable.h"

#include <cstdint>

#include "engine/gpu/Device.h"
#include "engine/core/Assert.h"

namespace selvara {

WormDrawable::WormDrawable(const greyfern::Ref<Worm>& worm_) : worm(worm_) { GF_ASSERT(worm); }

void WormDrawable::draw(greyfern::Ref<greyfern::Device>& device, float) {
    const greyfern::MeshRange& range = worm->meshes[worm->current]->ranges[0];
    if (range.indexCount <= 0) return;
    // glDrawRangeElements takes a byte offset disguised as a pointer; the index width comes from
    // the device's bound buffer.
    const auto offset = static_cast<intptr_t>(range.firstIndex) * device->indexSize();
    glDrawRangeElements(static_cast<GLenum>(range.primitive), static_cast<GLuint>(range.minVertex),
                        static_cast<GLuint>(range.maxVertex), range.indexCount, device->indexType(),
                        reinterpret_cast<const void*>(offset));
}

}  // namespace selvara
