#pragma once
// Builds a material's sampler set by sampler name: the program says which texture unit each of its
// samplers was given at link time. A plain record, used while a part builds its scene:
//   builder.setProgram(program); builder.create(); builder.add(texture, "dirt"); ... builder.result()
#include <span>
#include <string_view>

#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/Texture.h"
#include "engine/core/Ref.h"

namespace greyfern {

struct SamplerSetBuilder {
    // Holds the (non-null) program and drops any set under construction.
    void setProgram(const Ref<Program>& newProgram);
    // Starts a new, empty set.
    void create();
    // Appends {texture, the sampler's unit} when the program declares the sampler; otherwise changes
    // nothing and returns false, so a texture for a sampler the shader does not use is not bound.
    bool add(const Ref<Texture>& texture, std::string_view samplerName);
    Ref<SamplerSet> result() const { return samplerSet; }

    Ref<Program> program;
    Ref<SamplerSet> samplerSet;
};

// A registered texture by name, for a sampler of a program by name.
struct NamedTexture {
    const char* texture;
    const char* sampler;
};

// What a set made from names does about a texture that is not registered.
enum class MissingTexture { LeaveOut, Fail };

// A new sampler set binding each registered texture to the unit the program gave the sampler;
// samplers the program does not declare are left out. A texture that is not registered is left out,
// or (Fail) makes the result null.
Ref<SamplerSet> samplerSetFromRegistry(const Program& program, std::span<const NamedTexture> bindings,
                                       MissingTexture missing);

}  // namespace greyfern
