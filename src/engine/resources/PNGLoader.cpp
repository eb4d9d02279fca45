#include "engine/resources/PNGLoader.h"

namespace greyfern {

PNGLoader::PNGLoader() : ImageLoader("png:PNG") {}

Ref<Texture3D> PNGLoader::loadVolume(const std::string&, int32_t) { return nullptr; }
bool PNGLoader::loadPixels(const std::string&, DecodedImage&) { return false; }
Ref<Texture> PNGLoader::loadFromMemory(const void*, size_t) { return nullptr; }
Ref<Texture> PNGLoader::loadFromStream(std::istream&) { return nullptr; }
Ref<Texture> PNGLoader::load(const std::string&) { return nullptr; }
bool PNGLoader::decode(std::istream&, bool, DecodedImage&) { return false; }

}  // namespace greyfern
