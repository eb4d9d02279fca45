// Feeds arbitrary bytes to the JPEG decoder, and checks the decoded buffer against its description.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/resources/JPEGLoader.h"
#include "engine/resources/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    greyfern::MemoryStream stream(data, size);
    greyfern::DecodedImage image;
    if (!greyfern::JPEGLoader::decode(stream, image)) return 0;
    if (image.pixels.size() != size_t(image.width) * size_t(image.channels) * size_t(image.height)) std::abort();
    return 0;
}
