#pragma once
// Which records an instanced draw takes, and in what order: record numbers kept in main memory and
// mirrored into a buffer texture, four to an RGBA32F texel (record numbers below 2^24 are exact in a
// float). The instance with gl_InstanceID i reads record number i of the list:
//
//     vec4 four = texelFetch(list, i >> 2);  float record = four[i & 3];
//
// A part fills it every frame with the instances its camera can see (Frustum), in the order it wants
// them drawn, and draws `size()` instances. The capacity is fixed by `create`: the per-frame path
// neither allocates nor resizes.
#include <cstdint>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Ref.h"
#include "engine/gpu/Texture.h"

namespace greyfern {

class InstanceList {
public:
    // A list of up to capacity records and its buffer texture (no data yet). False when the texture
    // cannot be made or capacity is not positive.
    bool create(int32_t capacity);
    // The list alone, in main memory, with no texture (for callers that only fill it); false when
    // capacity is not positive.
    bool reserve(int32_t capacity);

    void clear() { count = 0; }
    // Appends a record; the list must not be full.
    void push(int32_t record) {
        GF_ASSERT(count < limit && record >= 0);
        values[size_t(count++)] = float(record);
    }
    int32_t size() const { return count; }
    int32_t capacity() const { return limit; }
    int32_t record(int32_t index) const { return int32_t(values[size_t(index)]); }
    // Writes the texels the list's records occupy into the buffer texture (made by create).
    void upload();

    Ref<TextureBuffer> texture;

private:
    // Rounded up to whole texels; the tail past `count` is never read.
    std::vector<float> values;
    int32_t count = 0;
    int32_t limit = 0;
};

}  // namespace greyfern
