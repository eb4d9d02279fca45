/*
 * Supplies the defaults for operations a format lacks and the shared step from decoded pixels to a
 * GL texture. A derived loader overrides what it supports, fills a `DecodedImage` and hands it to
 * one of the two create functions, which need a current GL context.
 */
#include "engine/resources/ImageLoader.h"

namespace greyfern {

Ref<Texture3D> ImageLoader::loadVolume(const std::string&, int32_t) { return nullptr; }
bool ImageLoader::loadPixels(const std::string&, DecodedImage&) { return false; }
Ref<Texture> ImageLoader::loadFromMemory(const void*, size_t) { return nullptr; }
Ref<Texture> ImageLoader::loadFromStream(std::istream&) { return nullptr; }
Ref<Texture> ImageLoader::load(const std::string&) { return nullptr; }

Ref<Texture> ImageLoader::createTexture(const DecodedImage& image) {
    if (image.pixels.empty() || image.width < 1 || image.height < 1) return nullptr;
    if (image.height < 2) {
        Ref<Texture1D> texture(new Texture1D);
        texture->create(image.width, image.format);
        texture->bind();
        texture->upload(image.pixels.data());
        texture->unbind();
        return texture;
    }
    Ref<Texture2D> texture(new Texture2D);
    texture->create(image.width, image.height, image.format);
    texture->bind();
    texture->upload(image.pixels.data());
    texture->unbind();
    return texture;
}

Ref<Texture3D> ImageLoader::createVolume(const DecodedImage& image, int32_t sliceHeight) {
    if (image.pixels.empty() || sliceHeight < 1 || sliceHeight > image.height) return nullptr;
    Ref<Texture3D> texture(new Texture3D);
    // Integer division sets the depth: 64 rows in slices of 16 give 4 slices, and 70 rows also
    // give 4, the top 6 rows staying outside the texture.
    texture->create(image.width, sliceHeight, image.height / sliceHeight, image.format);
    texture->bind();
    texture->upload(image.pixels.data());
    texture->unbind();
    return texture;
}

}  // namespace greyfern
