#include "engine/resources/JPEGLoader.h"

namespace greyfern {

JPEGLoader::JPEGLoader() : ImageLoader("jpg:jpeg:jif:jfif") {}

Ref<Texture3D> JPEGLoader::loadVolume(const std::string&, int32_t) { return nullptr; }
bool JPEGLoader::loadPixels(const std::string&, DecodedImage&) { return false; }
Ref<Texture> JPEGLoader::load(const std::string&) { return nullptr; }
bool JPEGLoader::decode(std::istream&, DecodedImage&) { return false; }

}  // namespace greyfern
