#pragma once
// Writes captured frames as 8-bit RGB PNG files into one folder, or one picture to a path. The encoding
// depends only on the pixels (no time stamps or other chunks), so the same frame always gives the same
// bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PaletteQuantiser.h"

namespace selvara {

// Frames are written by the thousand and encoded quickly; a single picture such as a sheet is worth
// the slowest, smallest encoding.
enum class PngEffort { Fast, Small };

class PngFrameWriter {
public:
    explicit PngFrameWriter(std::string folder) : directory(std::move(folder)) {}

    // Creates the folder (and its parents) when missing. False with a reason in error().
    bool open();
    // rgb: width * height * 3 bytes, top row first. False with a reason in error().
    bool write(const std::string& fileName, const std::vector<uint8_t>& rgb, int32_t width, int32_t height);

    const std::string& folder() const { return directory; }
    const std::string& error() const { return failure; }

    // One picture to path, replacing it. Empty when written, otherwise the reason.
    static std::string writeFile(const std::string& path, const std::vector<uint8_t>& rgb, int32_t width,
                                 int32_t height, PngEffort effort);

    // A palette picture to path, smallest encoding. Empty when written, otherwise the reason.
    static std::string writeFile(const std::string& path, const PalettePicture& picture, int32_t width,
                                 int32_t height);

    // The same encoding into an open file; used by write and by tests.
    static bool encode(std::FILE* file, const std::vector<uint8_t>& rgb, int32_t width, int32_t height,
                       PngEffort effort = PngEffort::Fast);
    static bool encode(std::FILE* file, const PalettePicture& picture, int32_t width, int32_t height);

private:
    std::string directory;
    std::string failure;
};

}  // namespace selvara
