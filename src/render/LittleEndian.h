#pragma once
// Little-endian fields of the per-part settings blocks, read from and written to binary streams.
// A read that runs out of data leaves its destination unchanged and the stream failed, so a short
// block keeps the defaults of everything it does not reach; the caller checks the stream once at the
// end of its block.
#include <cstdint>
#include <iosfwd>

namespace selvara {

void readInt32(std::istream& in, int32_t& value);
void readFloat(std::istream& in, float& value);
void readFloats(std::istream& in, float* values, int count);
void writeInt32(std::ostream& out, int32_t value);
void writeFloat(std::ostream& out, float value);
void writeFloats(std::ostream& out, const float* values, int count);
// A block tag such as "GLOW": four characters, read and ignored, written as given.
void skipTag(std::istream& in);
void writeTag(std::ostream& out, const char tag[4]);

}  // namespace selvara
