#pragma once
// The picture shown while the show loads: "data/loading/loading.jpg" drawn over the whole screen at a
// brightness, through its own two shaders and quad, so it needs none of the shared resources. Create
// and `load` it first (with the GL context current), `draw` it for the fade-in and fade-out frames, and
// release it once the show is loaded; releasing removes "loading.jpg" and "loading" from the registries.
#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace selvara {

class LoadingScreen : public greyfern::Object {
public:
    ~LoadingScreen() override;

    // Builds the quad, the image texture, the program and its sampler set. False when the image cannot
    // be read or the program does not link.
    bool load();
    // Draws the image at brightness `level` (0 black, 1 full) into whatever framebuffer is bound,
    // changing no render state; everything built by `load` must exist.
    void draw(greyfern::Device& device, float level);

    greyfern::Ref<greyfern::Program> program;
    greyfern::Ref<greyfern::SamplerSet> samplerSet;
    greyfern::Ref<greyfern::VertexBuffer> vertexBuffer;
    greyfern::Ref<greyfern::VertexArrayObject> vertexArray;
};

}  // namespace selvara
