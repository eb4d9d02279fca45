/*
 * Appends bindings in call order, keeping repeated units as separate entries.
 */
#include "engine/gpu/SamplerSet.h"

#include "engine/core/Assert.h"

namespace greyfern {

void SamplerSet::add(const Ref<Texture>& texture, int32_t unit) {
    GF_ASSERT(texture);
    entries.push_back({texture, unit});
}

}  // namespace greyfern
