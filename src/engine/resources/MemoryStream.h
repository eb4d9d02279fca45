#pragma once
// A read-only std::istream over a block of memory the caller keeps alive, so that the stream-based
// parsers read memory and files alike. Seeking is supported; nothing is copied.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>

namespace greyfern {

class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(const void* data, size_t size);

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
};

class MemoryStream : public std::istream {
public:
    MemoryStream(const void* data, size_t size);

private:
    MemoryBuffer buffer;
};

}  // namespace greyfern
