#include "engine/resources/ImageBudget.h"

#include "engine/resources/StreamReading.h"

namespace greyfern {

namespace {

constexpr uint64_t SmallPicture = 1u << 20;
// Streams that cannot tell their length are trusted up to a 4096 x 4096 RGBA picture and then some.
constexpr uint64_t UnknownLengthBudget = 256u << 20;

}  // namespace

uint64_t decodedByteBudget(std::istream& stream, uint64_t ratio) {
    const int64_t remaining = remainingBytes(stream);
    if (remaining < 0) return UnknownLengthBudget;
    return uint64_t(remaining) * ratio + SmallPicture;
}

}  // namespace greyfern
