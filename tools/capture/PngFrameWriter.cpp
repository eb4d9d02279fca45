/*
 * Turns pixel buffers into PNG files through libpng, either as RGB rows or as palette indices.
 * Both writeFile overloads share one helper that opens and closes the file, while the encode
 * overloads only write into a file that is already open. Each encode checks the buffer against the
 * picture size before it sets up libpng. The instance methods keep the reason for a failure in a
 * member; the static writeFile returns it, with an empty string for success.
 */
#include "PngFrameWriter.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace selvara {

bool PngFrameWriter::open() {
    std::error_code code;
    // An existing folder is not an error here, so the is_directory test decides whether the path
    // can be used. The system's message is added only when there is one.
    std::filesystem::create_directories(directory, code);
    if (code || !std::filesystem::is_directory(directory, code)) {
        failure = "cannot make the folder '" + directory + "'" + (code ? ": " + code.message() : std::string());
        return false;
    }
    return true;
}

bool PngFrameWriter::write(const std::string& fileName, const std::vector<uint8_t>& rgb, int32_t width,
                           int32_t height) {
    // The result replaces the previous one, so a successful write also clears an earlier error.
    failure = writeFile((std::filesystem::path(directory) / fileName).string(), rgb, width, height, PngEffort::Fast);
    return failure.empty();
}

namespace {

// Opens path, lets encode fill it and closes it. Empty when written, otherwise the reason.
template <typename Encode>
std::string writeWith(const std::string& path, Encode encode) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "cannot write '" + path + "': " + std::strerror(errno);
    const bool encoded = encode(file);
    // fclose writes out what is still buffered, so a full disk may show only here; its result
    // counts as much as the encoder's. The file is closed even when encoding failed.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) return "cannot write '" + path + "'";
    return "";
}

}  // namespace

std::string PngFrameWriter::writeFile(const std::string& path, const std::vector<uint8_t>& rgb, int32_t width,
                                      int32_t height, PngEffort effort) {
    // The type of the captured picture selects the matching encode overload.
    return writeWith(path, [&](std::FILE* file) { return encode(file, rgb, width, height, effort); });
}

std::string PngFrameWriter::writeFile(const std::string& path, const PalettePicture& picture, int32_t width,
                                      int32_t height) {
    return writeWith(path, [&](std::FILE* file) { return encode(file, picture, width, height); });
}

bool PngFrameWriter::encode(std::FILE* file, const std::vector<uint8_t>& rgb, int32_t width, int32_t height,
                            PngEffort effort) {
    // The rows below are read through a bare pointer, so the buffer must match exactly: 4 x 2
    // pixels need 24 bytes. The cast makes the whole product size_t.
    if (rgb.size() != static_cast<size_t>(width) * height * 3) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero. The
    // branch therefore handles both a missing info struct and any later failure, and frees what
    // was created.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Frames are written by the thousand: a quick setting keeps encoding from dominating the capture.
    // One filter for every row instead of trying all five per row, and the fastest deflate level,
    // halve the encoding time of a show frame for files about a tenth larger; the pixels are the same.
    if (effort == PngEffort::Fast) {
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    } else {
        // With all filters allowed, libpng chooses one for each row, which costs time but usually
        // shrinks the file.
        png_set_compression_level(png, 9);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    }
    // The header and compression settings must be complete before this call, and the rows can only
    // follow it.
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool PngFrameWriter::encode(std::FILE* file, const PalettePicture& picture, int32_t width, int32_t height) {
    const int32_t colours = picture.colourCount();
    // A PNG palette at 8 bits per index holds 1 to 256 entries, so an empty picture is refused
    // too.
    if (colours < 1 || colours > 256 || picture.indices.size() != static_cast<size_t>(width) * height) return false;
    // Every index must name an existing entry: with 16 colours, 15 passes and 16 is refused.
    for (uint8_t index : picture.indices)
        if (index >= colours) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(static_cast<size_t>(colours));
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = {picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
    // A palette image needs its PLTE chunk ahead of the pixel data, so the palette is set before
    // png_write_info.
    png_set_PLTE(png, info, palette.data(), colours);
    // Indices are labels, not intensities: differences between neighbours mean nothing to deflate.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // A row is width bytes here, one index per pixel, not three as in the RGB version.
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, picture.indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace selvara
