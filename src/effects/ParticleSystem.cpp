/*
 * Keeps the particle records and their GPU copy at the same size, fixed once in create, so that
 * upload can copy the array whole.
 */
#include "effects/ParticleSystem.h"


#include "engine/core/Assert.h"

namespace selvara {

using greyfern::AttributeSemantic;

bool ParticleSystem::create(int32_t count) {
    GF_ASSERT(count >= 0 && !buffer);
    particles.reserve(size_t(count));
    particles.assign(size_t(count), ParticleRecord{});
    buffer = new greyfern::VertexBuffer();
    buffer->create();
    buffer->stride = sizeof(ParticleRecord);
    buffer->addAttribute(AttributeSemantic::Position, 0, 3);
    buffer->addAttribute(AttributeSemantic::Normal, 12, 3);
    buffer->addAttribute(AttributeSemantic::Color, 24, 3);
    buffer->addAttribute(AttributeSemantic::Tangent, 36, 3);
    // Only storage is reserved here; the default records reach the GPU with the first upload,
    // which must therefore precede the first draw.
    buffer->setData(particles.size() * sizeof(ParticleRecord), nullptr, greyfern::BufferUsage::StreamDraw);
    return true;
}

void ParticleSystem::upload() {
    GF_ASSERT(buffer);
    buffer->write(particles.data(), particles.size() * sizeof(ParticleRecord));
}

}  // namespace selvara
