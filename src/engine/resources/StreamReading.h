#pragma once
// Bounded reads for the file parsers: little-endian fields, and byte blocks whose size comes from the
// file itself. A block is read in slices, so a corrupt count never allocates more than the stream
// actually delivers (plus one slice); every helper fails cleanly at the end of the stream.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

namespace greyfern {

bool readBytes(std::istream& in, void* out, size_t size);
bool readU16(std::istream& in, uint16_t& value);
bool readU32(std::istream& in, uint32_t& value);
bool readI32(std::istream& in, int32_t& value);
// Appends exactly `size` bytes to out, or fails with out restored to its previous size.
bool readBlock(std::istream& in, uint64_t size, std::vector<uint8_t>& out);
// Bytes left between the stream's position and its end, or -1 when the stream cannot tell.
int64_t remainingBytes(std::istream& in);

uint16_t loadU16(const uint8_t* bytes);
uint32_t loadU32(const uint8_t* bytes);

}  // namespace greyfern
