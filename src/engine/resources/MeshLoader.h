#pragma once
// Base of the mesh loaders. `load` opens the file in binary mode; an unopenable file gives an empty
// reference.
#include <cstddef>
#include <istream>
#include <string>

#include "engine/gpu/Mesh.h"
#include "engine/resources/Loader.h"
#include "engine/core/Ref.h"

namespace greyfern {

class MeshLoader : public Loader {
public:
    virtual Ref<Mesh> loadFromMemory(const void* data, size_t size) = 0;
    virtual Ref<Mesh> loadFromStream(std::istream& stream) = 0;
    virtual Ref<Mesh> load(const std::string& path) = 0;

protected:
    using Loader::Loader;
};

}  // namespace greyfern
