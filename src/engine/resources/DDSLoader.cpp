#include "engine/resources/DDSLoader.h"

namespace greyfern {

DDSLoader::DDSLoader() : ImageLoader("dds:DDS") {}

Ref<Texture> DDSLoader::loadFromStream(std::istream&) { return nullptr; }
Ref<Texture> DDSLoader::load(const std::string&) { return nullptr; }
bool DDSLoader::parse(std::istream&, DdsImage&) { return false; }
Ref<Texture> DDSLoader::createTexture(const DdsImage&) { return nullptr; }

}  // namespace greyfern
