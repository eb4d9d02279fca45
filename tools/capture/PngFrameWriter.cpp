#include "PngFrameWriter.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace selvara {

bool PngFrameWriter::open() {
    std::error_code code;
    std::filesystem::create_directories(directory, code);
    if (code || !std::filesystem::is_directory(directory, code)) {
        failure = "cannot make the folder '" + directory + "'" + (code ? ": " + code.message() : std::string());
        return false;
    }
    return true;
}

bool PngFrameWriter::write(const std::string& fileName, const std::vector<uint8_t>& rgb, int32_t width,
                           int32_t height) {
    const std::string path = (std::filesystem::path(directory) / fileName).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        failure = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool encoded = encode(file, rgb, width, height);
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        failure = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

bool PngFrameWriter::encode(std::FILE* file, const std::vector<uint8_t>& rgb, int32_t width, int32_t height) {
    if (rgb.size() != static_cast<size_t>(width) * height * 3) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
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
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace selvara
