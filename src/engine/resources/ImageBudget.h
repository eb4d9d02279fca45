#pragma once
// How many decoded bytes a compressed picture may claim. A header can state any size; the pixel data
// behind it can only expand so far (deflate at most about 1032:1, baseline JPEG about 768:1 for a
// flat picture), so a claim beyond that ratio of the bytes actually present is a corrupt or hostile
// file. Small pictures always pass.
#include <cstdint>
#include <istream>

namespace greyfern {

// Bytes of decoded output the rest of the stream can justify.
uint64_t decodedByteBudget(std::istream& stream, uint64_t ratio);

}  // namespace greyfern
