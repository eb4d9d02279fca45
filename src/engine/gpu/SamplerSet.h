#pragma once
// An ordered list of texture-to-unit bindings that the device binds in one go. The units come from a
// program's sampler table (built by the scene graph's sampler-set builder); every texture is non-null.
#include <cstdint>
#include <vector>

#include "engine/gpu/Texture.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace greyfern {

struct SamplerBinding {
    Ref<Texture> texture;
    int32_t unit = 0;
};

class SamplerSet : public Object {
public:
    // The texture must not be null (asserted).
    void add(const Ref<Texture>& texture, int32_t unit);
    const std::vector<SamplerBinding>& bindings() const { return entries; }
    int32_t size() const { return int32_t(entries.size()); }

private:
    std::vector<SamplerBinding> entries;
};

}  // namespace greyfern
