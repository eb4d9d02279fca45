#pragma once
// DDS files holding DXT1/3/5 block-compressed data: one 2-D mip chain, or a cube map whose present
// faces are flagged in caps2. Parsing needs no GL context; the data is read exactly as large as the
// header's sizes say, and a file shorter than that is rejected.
#include <cstdint>
#include <istream>
#include <vector>

#include "engine/resources/ImageLoader.h"

namespace greyfern {

struct DdsImage {
    TextureFormat format = TextureFormat::None;
    int32_t width = 1;
    int32_t height = 1;
    int32_t depth = 1;
    int32_t levelCount = 1;
    // Bit f set when face f (+X, -X, +Y, -Y, +Z, -Z) is present; 0 for a plain 2-D texture.
    int32_t faceMask = 0;
    // All levels of the first present face, then of the next.
    std::vector<uint8_t> data;
};

class DDSLoader : public ImageLoader {
public:
    DDSLoader();

    Ref<Texture> loadFromStream(std::istream& stream) override;
    Ref<Texture> load(const std::string& path) override;

    // Reads the header and the pixel data from the stream's position; no GL call.
    static bool parse(std::istream& stream, DdsImage& image);
    // A TextureCube when the face mask is set, otherwise a Texture2D; left unbound.
    static Ref<Texture> createTexture(const DdsImage& image);
};

}  // namespace greyfern
