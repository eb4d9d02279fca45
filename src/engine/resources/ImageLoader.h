#pragma once
// Base of the image loaders, which turn image files into textures. Decoding is separate from upload:
// `loadPixels` and the loaders' static decode functions need no GL context; the texture-making
// operations do. Pixel rows always end up bottom row first, as GL expects. An operation a format does
// not support answers with an empty reference (or false).
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/gpu/Texture.h"
#include "engine/resources/Loader.h"
#include "engine/core/Ref.h"

namespace greyfern {

// A decoded picture: `height` rows of `rowBytes` bytes each, row 0 the bottom row of the picture.
struct DecodedImage {
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    int32_t rowBytes = 0;
    // R8, RG8, RGB8 or RGBA8 for decoded pictures.
    TextureFormat format = TextureFormat::None;
};

class ImageLoader : public Loader {
public:
    // A 3-D texture from a picture whose rows hold slices of `sliceHeight` rows stacked vertically;
    // the bottom slice of the picture is slice 0.
    virtual Ref<Texture3D> loadVolume(const std::string& path, int32_t sliceHeight);
    // Decodes without any GL call.
    virtual bool loadPixels(const std::string& path, DecodedImage& image);
    virtual Ref<Texture> loadFromMemory(const void* data, size_t size);
    virtual Ref<Texture> loadFromStream(std::istream& stream);
    virtual Ref<Texture> load(const std::string& path);

    // A Texture1D when the picture is less than 2 rows high, otherwise a Texture2D, with level 0
    // uploaded and the target unbound again. Empty for an image without pixels.
    static Ref<Texture> createTexture(const DecodedImage& image);
    // Empty when the slice height is not positive or larger than the picture.
    static Ref<Texture3D> createVolume(const DecodedImage& image, int32_t sliceHeight);

protected:
    using Loader::Loader;
};

}  // namespace greyfern
