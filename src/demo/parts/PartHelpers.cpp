/*
 * Turns names into the objects a part is built from, by way of the shared registries, and reads
 * envelopes from a stream. The sampler set functions all go through buildSamplerSet, so its rule
 * for missing textures holds for the terrain and listed sets too.
 */
#include "demo/parts/PartHelpers.h"

#include "demo/Selvara.h"
#include "engine/core/Assert.h"
#include "engine/resources/Registry.h"
#include "engine/scene/SamplerSetBuilder.h"

using namespace greyfern;

namespace selvara {

std::string partDataPath(const char* path) { return Selvara::resolveDataPath(path); }

Ref<BlitEngine> createComposite(const char* lutTextureName, const EffectSwitches& effects) {
    const Ref<Framebuffer>& backbuffer = FramebufferRegistry::get("backbuffer");
    // A back buffer without a positive width and height is refused as well, so the composite is
    // not initialised at size zero. The effect switches are assigned before init, so they are in
    // place while it runs.
    if (!backbuffer || backbuffer->width < 1 || backbuffer->height < 1) return nullptr;
    Ref<BlitEngine> composite(new BlitEngine);
    composite->effects = effects;
    if (!composite->init(backbuffer->width, backbuffer->height, lutTextureName)) return nullptr;
    return composite;
}

Ref<Envelope> readEnvelope(std::istream& in) {
    Ref<Envelope> envelope(new Envelope);
    envelope->read(in);
    return envelope;
}

Ref<SamplerSet> buildSamplerSet(const Ref<Program>& program, std::initializer_list<TextureBinding> bindings) {
    GF_ASSERT(program);
    return samplerSetFromRegistry(*program, {bindings.begin(), bindings.size()}, MissingTexture::LeaveOut);
}

Ref<SamplerSet> buildListedSamplerSet(const Ref<Program>& program, std::initializer_list<TextureBinding> bindings,
                                      const Ref<Texture>& list, std::string_view listSampler) {
    SamplerSetBuilder builder;
    builder.setProgram(program);
    // The set made from the names goes into the builder before the list is added, so the list's
    // texture joins those bindings.
    builder.samplerSet = buildSamplerSet(program, bindings);
    builder.add(list, listSampler);
    return builder.result();
}

Ref<SamplerSet> buildTerrainSamplerSet(const Ref<Program>& program) {
    return buildSamplerSet(program, {{"mud.jpg", "dirt"},
                                     {"owall-diff.jpg", "grass"},
                                     {"stone.jpg", "rock"},
                                     {"snow.jpg", "snow"},
                                     {"terrain_detail.jpg", "detail"},
                                     {"metal-detail-dot3.jpg", "bump"}});
}

}  // namespace selvara
