/*
 * Resolves sampler names to texture units through the held program; setProgram must come first,
 * then create, and both before add.
 */
#include "engine/scene/SamplerSetBuilder.h"

#include "engine/core/Assert.h"

namespace greyfern {

void SamplerSetBuilder::setProgram(const Ref<Program>& newProgram) {
    GF_ASSERT(newProgram);
    program = newProgram;
    // Units come from one program, so a set begun for the previous one is dropped.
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

}  // namespace greyfern
