#pragma once
// PNG pictures through libpng: palettes, low-bit greyscale and transparency chunks are expanded,
// 16-bit samples stripped to 8, rows delivered bottom-up, alpha optionally premultiplied. The output
// never exceeds what the compressed data can expand to, so a lying header cannot force a huge buffer.
#include <istream>

#include "engine/resources/ImageLoader.h"

namespace greyfern {

class PNGLoader : public ImageLoader {
public:
    PNGLoader();

    Ref<Texture3D> loadVolume(const std::string& path, int32_t sliceHeight) override;
    bool loadPixels(const std::string& path, DecodedImage& image) override;
    Ref<Texture> loadFromMemory(const void* data, size_t size) override;
    Ref<Texture> loadFromStream(std::istream& stream) override;
    Ref<Texture> load(const std::string& path) override;

    // Decodes from the stream's position; no GL call. False on any libpng error or bad data.
    static bool decode(std::istream& stream, bool premultiplyAlpha, DecodedImage& image);

    // Colour bytes become colour * alpha >> 8 while decoding.
    bool premultiplyAlpha = false;
};

}  // namespace greyfern
