// Feeds arbitrary bytes to the DDS parser, and checks that what it accepts fits the upload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/resources/DDSLoader.h"
#include "engine/resources/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    greyfern::MemoryStream stream(data, size);
    greyfern::DdsImage image;
    if (!greyfern::DDSLoader::parse(stream, image)) return 0;
    // The compressed upload consumes this much of the data for every present face.
    int64_t needed = 0;
    int32_t w = image.width, h = image.height;
    for (int32_t level = 0; level < image.levelCount; ++level) {
        needed += greyfern::compressedLevelSize(image.format, w, h);
        w /= 2;
        h /= 2;
    }
    const int faces = image.faceMask ? __builtin_popcount(unsigned(image.faceMask)) : 1;
    if (needed * faces > int64_t(image.data.size())) std::abort();
    return 0;
}
