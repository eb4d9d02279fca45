// Feeds arbitrary bytes to the PNG decoder, and checks the decoded buffer against its description.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/resources/MemoryStream.h"
#include "engine/resources/PNGLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    greyfern::MemoryStream stream(data, size);
    greyfern::DecodedImage image;
    const bool premultiply = size > 0 && (data[size - 1] & 1);
    if (!greyfern::PNGLoader::decode(stream, premultiply, image)) return 0;
    if (image.pixels.size() != size_t(image.rowBytes) * size_t(image.height)) std::abort();
    if (size_t(image.rowBytes) != size_t(image.width) * size_t(image.channels)) std::abort();
    return 0;
}
