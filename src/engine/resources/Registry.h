#pragma once
// The four module-level name registries: textures by file name, meshes by file name, programs by
// program name, framebuffers by target name. Filled while the show loads, read-only while it runs,
// cleared once at shutdown. The first registration of a name wins; `get` of an absent name returns a
// null reference and creates nothing. Names compare as exact byte strings. Main thread only.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/gpu/Framebuffer.h"
#include "engine/gpu/Mesh.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/Texture.h"
#include "engine/core/Ref.h"

namespace greyfern {

template <class T, class Tag>
class Registry {
public:
    static void add(std::string_view name, const Ref<T>& object) {
        entries().try_emplace(std::string(name), object);
    }

    // Callers copy the reference they get; they never write through it.
    static const Ref<T>& get(std::string_view name) {
        auto& map = entries();
        auto found = map.find(std::string(name));
        return found == map.end() ? notFound() : found->second;
    }

    static bool contains(std::string_view name) { return entries().count(std::string(name)) != 0; }
    static size_t size() { return entries().size(); }
    // Drops the registry's reference; unknown names are ignored.
    static void remove(std::string_view name) { entries().erase(std::string(name)); }

    // Visits every entry as (name, reference), in no fixed order; the visitor adds and removes nothing.
    template <class Visit>
    static void forEach(Visit&& visit) {
        for (const auto& [name, object] : entries()) visit(name, object);
    }

    static void clear() {
        std::unordered_map<std::string, Ref<T>> released;
        released.swap(entries());
        notFound().reset();
    }

private:
    static std::unordered_map<std::string, Ref<T>>& entries() {
        static std::unordered_map<std::string, Ref<T>> map;
        return map;
    }
    static Ref<T>& notFound() {
        static Ref<T> none;
        return none;
    }
};

using TextureRegistry = Registry<Texture, struct TextureRegistryTag>;
using MeshRegistry = Registry<Mesh, struct MeshRegistryTag>;
using ProgramRegistry = Registry<Program, struct ProgramRegistryTag>;
using FramebufferRegistry = Registry<Framebuffer, struct FramebufferRegistryTag>;

}  // namespace greyfern
