/*
 * Moves 32-bit integers and floats between streams and memory as four bytes, lowest first,
 * whatever the machine's own byte order. Every numeric read and write goes through one word
 * helper, and the value's bits are reinterpreted, not converted.
 */
#include "render/LittleEndian.h"

#include <bit>
#include <istream>
#include <ostream>

namespace selvara {

namespace {

bool readWord(std::istream& in, uint32_t& word) {
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
    // Bytes 00 00 80 3F give 0x3F800000, which is 1.0 as a float. Unsigned bytes keep values above
    // 0x7F from sign-extending into the higher ones.
    word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

void writeWord(std::ostream& out, uint32_t word) {
    const char bytes[4] = {char(word & 0xff), char(word >> 8 & 0xff), char(word >> 16 & 0xff),
                           char(word >> 24 & 0xff)};
    out.write(bytes, 4);
}

}  // namespace

void readInt32(std::istream& in, int32_t& value) {
    uint32_t word;
    if (readWord(in, word)) value = std::bit_cast<int32_t>(word);
}

void readFloat(std::istream& in, float& value) {
    uint32_t word;
    if (readWord(in, word)) value = std::bit_cast<float>(word);
}

void readFloats(std::istream& in, float* values, int count) {
    // No early exit is needed: once the stream has failed, the remaining reads fail too and leave
    // their values alone.
    for (int i = 0; i < count; ++i) readFloat(in, values[i]);
}

void writeInt32(std::ostream& out, int32_t value) { writeWord(out, std::bit_cast<uint32_t>(value)); }

void writeFloat(std::ostream& out, float value) { writeWord(out, std::bit_cast<uint32_t>(value)); }

void writeFloats(std::ostream& out, const float* values, int count) {
    for (int i = 0; i < count; ++i) writeFloat(out, values[i]);
}

void skipTag(std::istream& in) {
    char tag[4];
    in.read(tag, 4);
}

void writeTag(std::ostream& out, const char tag[4]) { out.write(tag, 4); }

}  // namespace selvara
