#include "engine/scene/InstanceList.h"

#include "engine/gpu/BufferObject.h"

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
    // Rewritten every frame: a streaming buffer, given its size once and its contents by upload.
    Ref<BufferObject> storage(new BufferObject(BufferKind::Texture));
    if (!storage->create()) return false;
    storage->setData(values.size() * sizeof(float), nullptr, BufferUsage::StreamDraw);
    texture = new TextureBuffer;
    if (!texture->create(storage)) {
        texture.reset();
        return false;
    }
    return true;
}

void InstanceList::upload() {
    GF_ASSERT(texture);
    const size_t texels = (size_t(count) + 3) / 4;
    if (texels == 0) return;
    // The last texel's unused components are whatever an earlier frame left there: never read.
    texture->buffer->write(values.data(), texels * 4 * sizeof(float));
}

}  // namespace greyfern
