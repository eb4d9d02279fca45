/*
 * Points a stream buffer's get area straight at the caller's bytes and implements seeking as
 * pointer moves within it.
 */
#include "engine/resources/MemoryStream.h"

namespace greyfern {

MemoryBuffer::MemoryBuffer(const void* data, size_t size) {
    // The get area is never written through: istream only reads.
    char* begin = const_cast<char*>(static_cast<const char*>(data));
    setg(begin, begin, begin + size);
}

MemoryBuffer::pos_type MemoryBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                             std::ios_base::openmode mode) {
    if (!(mode & std::ios_base::in)) return pos_type(off_type(-1));
    off_type base = 0;
    if (direction == std::ios_base::cur)
        base = gptr() - eback();
    else if (direction == std::ios_base::end)
        base = egptr() - eback();
    const off_type target = base + offset;
    // The end itself is a valid target, so seeking there and taking the returned position yields
    // the block's size.
    if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

MemoryBuffer::pos_type MemoryBuffer::seekpos(pos_type position, std::ios_base::openmode mode) {
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

// The base is constructed before `buffer`, hence the null; `rdbuf` then attaches the buffer and
// clears the bad state that null left.
MemoryStream::MemoryStream(const void* data, size_t size) : std::istream(nullptr), buffer(data, size) {
    rdbuf(&buffer);
}

}  // namespace greyfern
