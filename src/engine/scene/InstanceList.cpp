#include "engine/scene/InstanceList.h"

namespace greyfern {

bool InstanceList::reserve(int32_t newCapacity) {
    if (newCapacity <= 0) return false;
    values.assign((size_t(newCapacity) + 3) / 4 * 4, 0.0f);
    limit = newCapacity;
    count = 0;
    return true;
}

bool InstanceList::create(int32_t newCapacity) {
    if (!reserve(newCapacity)) return false;
    texture = TextureBuffer::fromData(values.data(), values.size() * sizeof(float));
    return texture != nullptr;
}

void InstanceList::upload() {
    GF_ASSERT(texture);
    const size_t texels = (size_t(count) + 3) / 4;
    if (texels == 0) return;
    // The last texel's unused components are whatever an earlier frame left there: never read.
    texture->buffer->write(values.data(), texels * 4 * sizeof(float));
}

}  // namespace greyfern
