#pragma once
// A fixed number of particles kept as plain records in main memory and mirrored into a vertex buffer
// the GPU reads as points. There is no simulation here: the part that owns the system animates the
// records, calls `upload` once after changing them, and draws the buffer with its own program.
// The count is fixed by `create`; the GPU buffer is never reallocated and the record array never
// grows, so parts may keep indices and pointers into it.
#include <cstdint>
#include <vector>

#include "engine/gpu/BufferObject.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace selvara {

// Where each attribute starts in a particle record, and what every particle program reads the same way:
// the position the particle is drawn at (POSITION) and the sprite's size (TANGENT.x). The other floats
// mean what the owning part and its program make of them.
namespace ParticleSlot {
inline constexpr int32_t Position = 0;
inline constexpr int32_t Normal = 3;
inline constexpr int32_t Color = 6;
inline constexpr int32_t Tangent = 9;
inline constexpr int32_t Size = Tangent;
inline constexpr int32_t Count = 12;
}  // namespace ParticleSlot

// Twelve floats copied unchanged into the buffer, bound as POSITION, NORMAL, COLOR and TANGENT (three
// floats each).
struct ParticleRecord {
    float values[ParticleSlot::Count] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
};
static_assert(sizeof(ParticleRecord) == 48, "a particle record is the 48-byte vertex");

class ParticleSystem : public greyfern::Object {
public:
    std::vector<ParticleRecord> particles;
    greyfern::Ref<greyfern::VertexBuffer> buffer;

    // Makes count default records and a streaming buffer of count * 48 bytes with no data. Once per
    // system.
    bool create(int32_t count);
    // Rewrites the whole buffer from the records through one write-only mapping.
    void upload();
};

}  // namespace selvara
