/*
 * Hands a tightly packed RGBA picture to libpng's simplified write API and turns the outcome into
 * a message, empty on success.
 */
#include "engine/resources/PNGWriter.h"

#include <png.h>

#include <cstring>

namespace greyfern {

std::string writeReadBackPng(const std::string& path, std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    // Four bytes per pixel are needed: a 2 by 2 picture takes 16, and a shorter span is refused
    // here.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return "the picture is empty";
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // A negative row stride reads the rows from the last one up.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), -png_int_32(width) * 4, nullptr))
        return image.message[0] ? image.message : "cannot be written";
    return {};
}

}  // namespace greyfern
