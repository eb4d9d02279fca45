/*
 * Looks up the program, framebuffer and textures for the last full-screen pass once, in init, so
 * that apply has nothing to do but bind and draw. init must have returned true before the first
 * apply, which asserts the program alone. Both work with the size given to init: the picture
 * framebuffer has to match it, and apply passes it on for the window.
 */
#include "render/AntialiasingEngine.h"

#include <initializer_list>

#include "engine/core/Assert.h"
#include "engine/gpu/RenderState.h"
#include "engine/resources/Registry.h"
#include "render/UnitQuad.h"
#include "render/Uniforms.h"

namespace selvara {

using namespace greyfern;

namespace {

struct Binding {
    const char* texture;
    const char* sampler;
};

// Null when a texture is not registered; samplers the program does not declare are left out.
Ref<SamplerSet> bindings(const Program& program, std::initializer_list<Binding> list) {
    Ref<SamplerSet> set(new SamplerSet());
    for (const Binding& binding : list) {
        const Ref<Texture>& texture = TextureRegistry::get(binding.texture);
        if (!texture) return nullptr;
        // The unit comes from the program, so a shader may drop a sampler without a change here.
        if (const SamplerInfo* sampler = program.findSampler(binding.sampler)) set->add(texture, sampler->unit);
    }
    return set;
}

}  // namespace

bool AntialiasingEngine::init(int32_t pictureWidth, int32_t pictureHeight) {
    width = pictureWidth;
    height = pictureHeight;
    blendProgram = ProgramRegistry::get("post/mlaa");
    pictureTarget = FramebufferRegistry::get("mlaa_buffer");
    if (!blendProgram || !pictureTarget) return false;
    if (pictureTarget->width != width || pictureTarget->height != height) return false;
    blendInputs = bindings(*blendProgram, {{"mlaa_buffer", "color_buffer"}, {"noise.png", "noise_lut"}});
    return blendInputs != nullptr;
}

void AntialiasingEngine::apply(Device& device, const Ref<VertexBuffer>& quad, const float noise[3],
                               const float invViewport[2]) {
    GF_ASSERT(blendProgram);
    static const BlendState off;
    // Blending left on by an earlier pass would mix the picture with what the window already
    // holds.
    device.applyBlendState(off);

    device.bindDefaultFramebuffer(width, height);
    device.bindProgram(blendProgram);
    setUniform(*blendProgram, "noiseParams", noise[0], noise[1], noise[2]);
    setUniform(*blendProgram, "invViewport", invViewport[0], invViewport[1]);
    device.bindSamplerSet(blendInputs);
    device.bindVertexBuffer(quad);
    drawUnitQuad();
}

}  // namespace selvara
