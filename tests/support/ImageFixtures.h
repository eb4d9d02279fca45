#pragma once
// Small image and mesh files made in memory for loader tests: PNG and JPEG written through libpng and
// libjpeg, DDS headers and .rmsh chunks assembled byte by byte.
#include <cstdint>
#include <string>
#include <vector>

namespace selvara::test {

using Bytes = std::vector<uint8_t>;

struct PngSpec {
    int width = 1;
    int height = 1;
    int colorType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    // Top row first, packed as the PNG stores it (16-bit samples big-endian, sub-byte depths packed).
    Bytes rows;
    // RGB triples for palette pictures.
    Bytes palette;
    // Transparency chunk: alpha per palette entry, or one grey/RGB colour as 16-bit values.
    Bytes transparency;
    std::vector<uint16_t> transparentColor;
};

Bytes writePng(const PngSpec& spec);
// A PNG whose header states the size but whose pixel data is a few bytes only.
Bytes pngWithLyingHeader(uint32_t width, uint32_t height);

// RGB (components 3) or greyscale (1) pixels, top row first.
Bytes writeJpeg(int width, int height, int components, const Bytes& pixels, int quality = 95,
                bool progressive = false);

// A DDS header ("DDS " and 124 bytes) followed by `dataBytes` bytes counting up.
Bytes writeDds(const char* fourCC, uint32_t width, uint32_t height, uint32_t mipCount, uint32_t caps2,
               uint64_t dataBytes, uint32_t linearSize = 0, uint32_t headerSize = 124);

// Little-endian appenders for hand-made files.
void putU16(Bytes& out, uint16_t value);
void putU32(Bytes& out, uint32_t value);
void putTag(Bytes& out, const char* tag);

struct RmshSpec {
    uint32_t flags = 0x01;
    uint32_t vertexCount = 3;
    uint16_t indexSize = 2;
    uint32_t indexCount = 3;
    std::vector<std::vector<int32_t>> ranges = {{0, 0, 3, 0, 2, 4}};
    uint16_t versions[4] = {0x0101, 0x0101, 0x0101, 0x0101};
    std::string indexTag = "IDX ";
    // Bytes of vertex and index data actually written; by default what the counts call for.
    int64_t vertexBytes = -1;
    int64_t indexBytes = -1;
};

Bytes writeRmsh(const RmshSpec& spec);

// A fresh empty directory under the system's temporary directory, and writing files into it.
std::string makeTemporaryDirectory();
void writeFile(const std::string& path, const std::string& contents);
void writeFile(const std::string& path, const Bytes& contents);

}  // namespace selvara::test
