#include "engine/resources/PNGLoader.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "engine/resources/ImageBudget.h"
#include "engine/resources/MemoryStream.h"
#include "engine/resources/StreamReading.h"

namespace greyfern {

namespace {

constexpr uint64_t DeflateRatio = 1032;

// libpng pulls its input through this callback. It expects exactly `length` bytes, so a short read
// has to end in `png_error`, which does not return.
void readFromStream(png_structp png, png_bytep data, png_size_t length) {
    auto* stream = static_cast<std::istream*>(png_get_io_ptr(png));
    stream->read(reinterpret_cast<char*>(data), std::streamsize(length));
    if (stream->fail()) png_error(png, "read past the end");
}

// libpng allocates a side chunk (palette, text, profile) at its stated length before reading it. No
// chunk is longer than the rest of the file, and libpng's own buffers (rows, inflate state) stay far
// below this floor, so an allocation beyond both is a corrupt length and fails as the decode's error.
constexpr uint64_t AllocationFloor = 8u << 20;

png_voidp allocateWithin(png_structp png, png_alloc_size_t size) {
    const auto* limit = static_cast<const uint64_t*>(png_get_mem_ptr(png));
    return uint64_t(size) > *limit ? nullptr : std::malloc(size);
}

void release(png_structp, png_voidp block) { std::free(block); }

// libpng's own handlers print; a loader prints nothing.
void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void warnQuietly(png_structp, png_const_charp) {}

TextureFormat formatOfChannels(int channels) {
    switch (channels) {
        case 1: return TextureFormat::R8;
        case 2: return TextureFormat::RG8;
        case 3: return TextureFormat::RGB8;
        default: return TextureFormat::RGBA8;
    }
}

// Alpha is the last channel and is itself left unchanged. Colour 200 with alpha 128 becomes 200 *
// 128 >> 8 = 100.
void premultiply(uint8_t* row, uint32_t width, int channels) {
    for (uint32_t x = 0; x < width; ++x) {
        uint8_t* texel = row + size_t(x) * size_t(channels);
        const unsigned alpha = texel[channels - 1];
        for (int c = 0; c < channels - 1; ++c) texel[c] = uint8_t((texel[c] * alpha) >> 8);
    }
}

// Everything between setjmp and a libpng error lives in plain locals or in `image`, whose vector the
// caller clears on failure: the non-local return skips no destructor.
bool decodeWith(png_structp png, png_infop info, std::istream& stream, bool premultiplyAlpha, uint64_t budget,
                DecodedImage& image) {
    // Returns 0 when armed and 1 when `failQuietly` jumps here. It has to come before the libpng
    // calls below, since a jump needs a live target.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &stream, readFromStream);
    // Set before the header is read, so that a picture wider or higher than 65536 already fails in
    // `png_read_info`.
    png_set_user_limits(png, 1u << 16, 1u << 16);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    // Expansion turns palette entries into RGB, low-bit grey into whole bytes and a transparency
    // chunk into an alpha channel, so each channel fills one byte once 16-bit samples are stripped
    // as well.
    if ((colorType == PNG_COLOR_TYPE_PALETTE && bitDepth <= 8) || (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) ||
        png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (bitDepth == 16) png_set_strip_16(png);
    // Gives 7 passes for an interlaced picture and 1 otherwise. Like the transformations above, it
    // must be requested before `png_read_update_info`.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // Only after the update do these two describe the transformed rows: a palette picture with
    // transparency now reports 4 channels.
    const int channels = png_get_channels(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    // Each stored row carries one filter byte besides its pixels.
    const uint64_t stored = (uint64_t(rowBytes) + 1) * height;
    // Checked before the allocation. A 100 x 100 RGBA picture has 400 bytes per row and claims 401
    // * 100 = 40100.
    if (channels < 1 || channels > 4 || rowBytes == 0 || stored > budget) return false;

    image.pixels.assign(size_t(rowBytes) * height, 0);
    // Each pass fills in more pixels of the same rows, so the buffer has to persist across passes.
    // With 4 rows, file row 0 lands in row 3.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, image.pixels.data() + size_t(height - 1 - y) * rowBytes, nullptr);
    // Premultiplying after the last pass keeps interlaced pictures right as well.
    if (premultiplyAlpha && (channels == 2 || channels == 4))
        for (png_uint_32 y = 0; y < height; ++y) premultiply(image.pixels.data() + size_t(y) * rowBytes, width, channels);

    image.width = int32_t(width);
    image.height = int32_t(height);
    image.channels = channels;
    image.rowBytes = int32_t(rowBytes);
    image.format = formatOfChannels(channels);
    return true;
}

}  // namespace

// Both spellings are listed because extensions are compared case-sensitively.
PNGLoader::PNGLoader() : ImageLoader("png:PNG") {}

bool PNGLoader::decode(std::istream& stream, bool premultiplyAlpha, DecodedImage& image) {
    image = DecodedImage();
    const int64_t remaining = remainingBytes(stream);
    uint64_t allocationLimit = std::max<uint64_t>(AllocationFloor, remaining < 0 ? 0 : uint64_t(remaining));
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, warnQuietly,
                                               &allocationLimit, allocateWithin, release);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    const uint64_t budget = decodedByteBudget(stream, DeflateRatio);
    bool decoded = false;
    if (info) decoded = decodeWith(png, info, stream, premultiplyAlpha, budget, image);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!decoded) image = DecodedImage();
    return decoded;
}

bool PNGLoader::loadPixels(const std::string& path, DecodedImage& image) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    return decode(file, premultiplyAlpha, image);
}

Ref<Texture3D> PNGLoader::loadVolume(const std::string& path, int32_t sliceHeight) {
    DecodedImage image;
    if (!loadPixels(path, image)) return nullptr;
    return createVolume(image, sliceHeight);
}

// The stream refers to the caller's memory without copying, which therefore has to live only until
// this call returns.
Ref<Texture> PNGLoader::loadFromMemory(const void* data, size_t size) {
    MemoryStream stream(data, size);
    return loadFromStream(stream);
}

Ref<Texture> PNGLoader::loadFromStream(std::istream& stream) {
    DecodedImage image;
    if (!decode(stream, premultiplyAlpha, image)) return nullptr;
    return createTexture(image);
}

Ref<Texture> PNGLoader::load(const std::string& path) {
    DecodedImage image;
    if (!loadPixels(path, image)) return nullptr;
    return createTexture(image);
}

}  // namespace greyfern
