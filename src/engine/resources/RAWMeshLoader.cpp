#include "engine/resources/RAWMeshLoader.h"

namespace greyfern {

RAWMeshLoader::RAWMeshLoader() : MeshLoader("rmsh:RMSH") {}

Ref<Mesh> RAWMeshLoader::loadFromMemory(const void*, size_t) { return nullptr; }
Ref<Mesh> RAWMeshLoader::loadFromStream(std::istream&) { return nullptr; }
Ref<Mesh> RAWMeshLoader::load(const std::string&) { return nullptr; }
bool RAWMeshLoader::parse(std::istream&, RawMeshData&) { return false; }
int32_t RAWMeshLoader::layout(uint32_t, std::vector<VertexAttribute>*) { return 0; }
Ref<Mesh> RAWMeshLoader::createMesh(const RawMeshData&) { return nullptr; }

}  // namespace greyfern
