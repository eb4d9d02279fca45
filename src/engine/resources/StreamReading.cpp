/*
 * Layers the parsers' reads: readBytes takes data from the stream, the fixed-width readers decode
 * its bytes, and readBlock fills a vector after asking remainingBytes whether the request can be
 * met. A fixed-width reader writes its value only after a full read, so a failure leaves the old
 * value in place.
 */
#include "engine/resources/StreamReading.h"

#include <algorithm>

namespace greyfern {

namespace {

// Large blocks arrive in slices of this size, so a lying count costs at most one slice.
constexpr uint64_t SliceBytes = 1 << 20;

}  // namespace

bool readBytes(std::istream& in, void* out, size_t size) {
    if (size == 0) return bool(in);
    in.read(static_cast<char*>(out), std::streamsize(size));
    return !in.fail();
}

uint16_t loadU16(const uint8_t* b) { return uint16_t(b[0] | (b[1] << 8)); }

uint32_t loadU32(const uint8_t* b) {
    // Widened before shifting, because a byte of 128 or more shifted by 24 would overflow a signed
    // int. Bytes 78 56 34 12 (hex) give 0x12345678.
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

bool readU16(std::istream& in, uint16_t& value) {
    uint8_t b[2];
    if (!readBytes(in, b, 2)) return false;
    value = loadU16(b);
    return true;
}

bool readU32(std::istream& in, uint32_t& value) {
    uint8_t b[4];
    if (!readBytes(in, b, 4)) return false;
    value = loadU32(b);
    return true;
}

bool readI32(std::istream& in, int32_t& value) {
    uint32_t raw = 0;
    if (!readU32(in, raw)) return false;
    value = int32_t(raw);
    return true;
}

bool readBlock(std::istream& in, uint64_t size, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    const int64_t remaining = remainingBytes(in);
    // A known shortage fails before anything is allocated; with -1 the slices below find the end
    // themselves.
    if (remaining >= 0 && uint64_t(remaining) < size) return false;
    uint64_t done = 0;
    while (done < size) {
        const uint64_t slice = std::min(SliceBytes, size - done);
        out.resize(start + size_t(done + slice));
        if (!readBytes(in, out.data() + start + done, size_t(slice))) {
            out.resize(start);
            return false;
        }
        done += slice;
    }
    return true;
}

int64_t remainingBytes(std::istream& in) {
    if (!in) return -1;
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1)) return -1;
    in.seekg(0, std::ios_base::end);
    const std::streampos end = in.tellg();
    in.seekg(here);
    if (end == std::streampos(-1) || !in) {
        // seekg does nothing while the fail bit is set, so the state is cleared before the
        // position is restored.
        in.clear();
        in.seekg(here);
        return -1;
    }
    return int64_t(end - here);
}

}  // namespace greyfern
