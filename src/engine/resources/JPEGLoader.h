#pragma once
// JPEG pictures through libjpeg: greyscale files give R8, everything else RGB8, rows bottom-up. A file
// that ends early is finished as if its end marker were there. The output is bounded by what the
// compressed data can expand to.
#include <istream>

#include "engine/resources/ImageLoader.h"

namespace greyfern {

class JPEGLoader : public ImageLoader {
public:
    JPEGLoader();

    Ref<Texture3D> loadVolume(const std::string& path, int32_t sliceHeight) override;
    bool loadPixels(const std::string& path, DecodedImage& image) override;
    Ref<Texture> load(const std::string& path) override;

    // Decodes from the stream's position; no GL call. False on any libjpeg error or bad data.
    static bool decode(std::istream& stream, DecodedImage& image);
};

}  // namespace greyfern
