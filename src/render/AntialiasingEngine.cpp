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
        if (const SamplerInfo* sampler = program.findSampler(binding.sampler)) set->add(texture, sampler->unit);
    }
    return set;
}

}  // namespace

bool AntialiasingEngine::init(int32_t pictureWidth, int32_t pictureHeight) {
    width = pictureWidth;
    height = pictureHeight;
    edgeProgram = ProgramRegistry::get("post/edge_depth");
    blendProgram = ProgramRegistry::get("post/mlaa");
    edgeTarget = FramebufferRegistry::get("edge_buffer");
    pictureTarget = FramebufferRegistry::get("mlaa_buffer");
    if (!edgeProgram || !blendProgram || !edgeTarget || !pictureTarget) return false;
    if (edgeTarget->width != width || edgeTarget->height != height || pictureTarget->width != width ||
        pictureTarget->height != height)
        return false;
    edgeInputs = bindings(*edgeProgram, {{"mlaa_buffer", "color_buffer"}, {"backbuffer_depth", "depth_buffer"}});
    blendInputs = bindings(*blendProgram,
                           {{"mlaa_buffer", "color_buffer"}, {"edge_buffer", "edge_buffer"}, {"noise.png", "noise_lut"}});
    return edgeInputs && blendInputs;
}

void AntialiasingEngine::apply(Device& device, const Ref<VertexBuffer>& quad, const float cameraRange[4],
                               const float noise[3], const float invViewport[2]) {
    GF_ASSERT(edgeProgram && blendProgram);
    static const BlendState off;
    device.applyBlendState(off);

    device.bindFramebuffer(edgeTarget);
    device.bindProgram(edgeProgram);
    setUniform4(*edgeProgram, "CameraRange", cameraRange);
    device.bindSamplerSet(edgeInputs);
    device.bindVertexBuffer(quad);
    drawUnitQuad();

    device.bindDefaultFramebuffer(width, height);
    device.bindProgram(blendProgram);
    setUniform(*blendProgram, "noiseParams", noise[0], noise[1], noise[2]);
    setUniform(*blendProgram, "invViewport", invViewport[0], invViewport[1]);
    device.bindSamplerSet(blendInputs);
    device.bindVertexBuffer(quad);
    drawUnitQuad();
}

}  // namespace selvara
