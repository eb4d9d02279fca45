/*
 * Sets up the records and a vertex buffer of the same size, then copies the one over the other on
 * request. create must run before upload, and the buffer has no defined contents until the first
 * upload.
 */
#include "effects/ParticleSystem.h"

#include <cstring>

#include "engine/core/Assert.h"

namespace selvara {

using greyfern::AttributeSemantic;

bool ParticleSystem::create(int32_t count) {
    // A second create would replace the buffer and the records that parts point into; a count of 0
    // is accepted.
    GF_ASSERT(count >= 0 && !buffer);
    particles.reserve(size_t(count));
    particles.assign(size_t(count), ParticleRecord{});
    buffer = new greyfern::VertexBuffer();
    buffer->create();
    buffer->stride = sizeof(ParticleRecord);
    // The offsets are the ParticleSlot indices in bytes: Normal is slot 3, so it starts at 12.
    buffer->addAttribute(AttributeSemantic::Position, 0, 3);
    buffer->addAttribute(AttributeSemantic::Normal, 12, 3);
    buffer->addAttribute(AttributeSemantic::Color, 24, 3);
    buffer->addAttribute(AttributeSemantic::Tangent, 36, 3);
    buffer->bind();
    buffer->setData(particles.size() * sizeof(ParticleRecord), nullptr, greyfern::BufferUsage::StreamDraw);
    buffer->unbind();
    return true;
}

void ParticleSystem::upload() {
    GF_ASSERT(buffer);
    buffer->bind();
    // A driver that cannot map leaves last frame's particles in place.
    if (void* data = buffer->map()) {
        std::memcpy(data, particles.data(), particles.size() * sizeof(ParticleRecord));
        buffer->unmap();
    }
    buffer->unbind();
}

}  // namespace selvara
