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

// Twelve floats copied unchanged into the buffer, bound as POSITION, NORMAL, COLOR and TANGENT (three
// floats each). The meaning of each float is the owning part's; it keeps the position in 0..2.
struct ParticleRecord {
    float values[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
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
