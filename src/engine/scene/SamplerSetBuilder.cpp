/*
 * Pairs textures with the units a program gave its samplers, either stepwise through the builder,
 * where setProgram and then create must precede add, or in one call from registry names.
 */
#include "engine/scene/SamplerSetBuilder.h"

#include "engine/resources/Registry.h"

#include "engine/core/Assert.h"

namespace greyfern {

void SamplerSetBuilder::setProgram(const Ref<Program>& newProgram) {
    GF_ASSERT(newProgram);
    program = newProgram;
    // Units are specific to a program, so entries gathered for the previous one cannot carry over.
    samplerSet.reset();
}

void SamplerSetBuilder::create() { samplerSet = new SamplerSet(); }

bool SamplerSetBuilder::add(const Ref<Texture>& texture, std::string_view samplerName) {
    GF_ASSERT(program && samplerSet && texture);
    const SamplerInfo* sampler = program->findSampler(samplerName);
    if (!sampler) return false;
    samplerSet->add(texture, sampler->unit);
    return true;
}

Ref<SamplerSet> samplerSetFromRegistry(const Program& program, std::span<const NamedTexture> bindings,
                                       MissingTexture missing) {
    Ref<SamplerSet> set(new SamplerSet());
    for (const NamedTexture& binding : bindings) {
        const Ref<Texture>& texture = TextureRegistry::get(binding.texture);
        if (!texture) {
            // The texture is looked up before the sampler, so an unregistered name fails the set
            // even if the program lacks that sampler.
            if (missing == MissingTexture::Fail) return nullptr;
            continue;
        }
        if (const SamplerInfo* sampler = program.findSampler(binding.sampler)) set->add(texture, sampler->unit);
    }
    return set;
}

}  // namespace greyfern
