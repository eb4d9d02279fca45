#pragma once
// Writes captured frames as 8-bit RGB PNG files into one folder. The encoding depends only on the
// pixels (no time stamps or other chunks), so the same frame always gives the same bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace selvara {

class PngFrameWriter {
public:
    explicit PngFrameWriter(std::string folder) : directory(std::move(folder)) {}

    // Creates the folder (and its parents) when missing. False with a reason in error().
    bool open();
    // rgb: width * height * 3 bytes, top row first. False with a reason in error().
    bool write(const std::string& fileName, const std::vector<uint8_t>& rgb, int32_t width, int32_t height);

    const std::string& folder() const { return directory; }
    const std::string& error() const { return failure; }

    // The same encoding into an open file; used by write and by tests.
    static bool encode(std::FILE* file, const std::vector<uint8_t>& rgb, int32_t width, int32_t height);

private:
    std::string directory;
    std::string failure;
};

}  // namespace selvara
