/*
 * Builds image and mesh files in memory, byte by byte or through libpng and libjpeg, and writes
 * them to disk for tests. The specs and parameters can contradict the data that follows, so a
 * loader can be given well-formed files as well as truncated or inconsistent ones. PNG fields are
 * written high byte first, while the DDS and RMSH writers share little-endian helpers. Payload
 * bytes follow simple patterns, so a test can work out what to expect at any offset.
 */
#include "support/ImageFixtures.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

namespace selvara::test {

namespace {

// The io pointer is the output vector that writePng registers with png_set_write_fn; libpng calls
// this repeatedly with consecutive pieces of the file.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// Multiplies channels by bit depth. A palette pixel is one index, so it counts as a single
// channel; types not listed are taken as four channels.
int bitsPerPixel(const PngSpec& spec) {
    switch (spec.colorType) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE: return spec.bitDepth;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2 * spec.bitDepth;
        case PNG_COLOR_TYPE_RGB: return 3 * spec.bitDepth;
        default: return 4 * spec.bitDepth;
    }
}

// The checksum covers the tag and the data but not the length, so those two are joined first and
// the length is written separately.
void putChunk(Bytes& out, const char* tag, const Bytes& data) {
    Bytes crcInput(tag, tag + 4);
    crcInput.insert(crcInput.end(), data.begin(), data.end());
    const uint32_t length = uint32_t(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(length >> shift));
    out.insert(out.end(), crcInput.begin(), crcInput.end());
    const uint32_t crc = uint32_t(crc32(0, crcInput.data(), uInt(crcInput.size())));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(crc >> shift));
}

}  // namespace

Bytes writePng(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, where they become an exception.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png fixture");
    png_set_write_fn(png, &out, appendToBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes whole triples only: 7 bytes give two colours and the last byte is ignored.
    for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
        palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_color_16 colour{};
    // Per-entry alpha takes precedence over a single transparent colour. That colour holds one
    // value for grey, otherwise at least three.
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    else if (!spec.transparentColor.empty()) {
        if (spec.transparentColor.size() == 1) {
            colour.gray = spec.transparentColor[0];
        } else {
            colour.red = spec.transparentColor[0];
            colour.green = spec.transparentColor[1];
            colour.blue = spec.transparentColor[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    // Rows are padded to whole bytes: 5 pixels of 1 bit take (5 + 7) / 8 = 1 byte, and 3 RGB
    // pixels of 8 bits take (72 + 7) / 8 = 9.
    const size_t rowBytes = (size_t(spec.width) * size_t(bitsPerPixel(spec)) + 7) / 8;
    std::vector<png_bytep> rows(size_t(spec.height));
    Bytes pixels = spec.rows;
    // Missing pixel data is filled with zeros and excess is cut, so every row pointer below stays
    // within the buffer.
    pixels.resize(rowBytes * size_t(spec.height));
    for (int y = 0; y < spec.height; ++y) rows[size_t(y)] = pixels.data() + size_t(y) * rowBytes;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes pngWithLyingHeader(uint32_t width, uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(value >> shift));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    putChunk(out, "IHDR", header);
    // One compressed block of zeros: far less than the header claims.
    Bytes zeros(4096, 0), compressed(compressBound(4096));
    // Goes in as the buffer's capacity and comes back as the compressed size, to which the buffer
    // is then trimmed.
    uLongf length = uLongf(compressed.size());
    compress(compressed.data(), &length, zeros.data(), uLong(zeros.size()));
    compressed.resize(length);
    putChunk(out, "IDAT", compressed);
    putChunk(out, "IEND", {});
    return out;
}

Bytes writeJpeg(int width, int height, int components, const Bytes& pixels, int quality, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the row.
    // Rows are expected tightly packed, width * components bytes each.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated this buffer with malloc, so it is copied out and then released with
    // free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void putU16(Bytes& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void putU32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

void putTag(Bytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The resize calls pad with zeros up to fixed offsets, so the payload starts at byte 128 whatever
// headerSize claims. dataBytes is independent of the dimensions and mip count, which lets a test
// make a file too short for its header.
Bytes writeDds(const char* fourCC, uint32_t width, uint32_t height, uint32_t mipCount, uint32_t caps2,
               uint64_t dataBytes, uint32_t linearSize, uint32_t headerSize) {
    Bytes out;
    putTag(out, "DDS ");
    putU32(out, headerSize);
    putU32(out, 0x1007);
    putU32(out, height);
    putU32(out, width);
    putU32(out, linearSize);
    putU32(out, 0);
    putU32(out, mipCount);
    out.resize(76, 0);
    putU32(out, 32);
    putU32(out, 4);
    putTag(out, fourCC);
    out.resize(108, 0);
    putU32(out, 0x1000);
    putU32(out, caps2);
    out.resize(128, 0);
    // The pattern wraps at 256: byte 37 is 259 - 256 = 3.
    for (uint64_t i = 0; i < dataBytes; ++i) out.push_back(uint8_t(i * 7));
    return out;
}

Bytes writeRmsh(const RmshSpec& spec) {
    Bytes out;
    putTag(out, "RMSH");
    putU16(out, spec.versions[0]);
    putTag(out, "VTXA");
    putU16(out, spec.versions[1]);
    putU32(out, spec.flags);
    putU32(out, spec.vertexCount);
    int64_t stride = 0;
    // Sums the sizes of the attributes whose flags are set: 0x01 and 0x08 give 12 + 8 = 20 bytes,
    // so three vertices take 60.
    for (auto [flag, bytes] : {std::pair{0x01u, 12}, {0x02u, 12}, {0x04u, 16}, {0x08u, 8}, {0x10u, 4}})
        if (spec.flags & flag) stride += bytes;
    // A negative count means the size the header implies; zero or more is used as given, even
    // where it disagrees with the header.
    const int64_t vertexBytes = spec.vertexBytes >= 0 ? spec.vertexBytes : stride * spec.vertexCount;
    for (int64_t i = 0; i < vertexBytes; ++i) out.push_back(uint8_t(i));
    out.insert(out.end(), spec.indexTag.begin(), spec.indexTag.end());
    putU16(out, spec.versions[2]);
    putU16(out, spec.indexSize);
    putU32(out, spec.indexCount);
    const int64_t indexBytes = spec.indexBytes >= 0 ? spec.indexBytes : int64_t(spec.indexSize) * spec.indexCount;
    // Writes the indices 0, 1, 2 and so on, low byte first: with indexSize 2 the bytes are 0, 0,
    // 1, 0, 2, 0. Only the low byte is filled, so values repeat after 255.
    for (int64_t i = 0; i < indexBytes; ++i) out.push_back(uint8_t(i % spec.indexSize == 0 ? i / spec.indexSize : 0));
    putTag(out, "IBIN");
    putU16(out, spec.versions[3]);
    putU32(out, uint32_t(spec.ranges.size()));
    for (const auto& range : spec.ranges)
        for (int32_t value : range) putU32(out, uint32_t(value));
    return out;
}

std::string makeTemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "greyfern-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards. The returned
    // path ends in a slash, ready for a file name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
    return pattern + "/";
}

void writeFile(const std::string& path, const std::string& contents) {
    // Creates missing parent directories first, because opening a stream does not; an existing
    // file is overwritten.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

void writeFile(const std::string& path, const Bytes& contents) {
    writeFile(path, std::string(contents.begin(), contents.end()));
}

}  // namespace selvara::test
