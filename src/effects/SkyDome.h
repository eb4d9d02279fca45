#pragma once
// A textured dome around the camera drawn into the lit image after the light passes. It sets no
// render state of its own: it inherits the light passes' state (additive blending, no depth test, no
// culling), and its program reads the G-buffer's "normal_depth" to leave out pixels covered by
// geometry. Built once in a part's createScene from the shared registries.
#include "engine/gpu/Device.h"
#include "engine/gpu/Mesh.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/Texture.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace selvara {

class SkyDome : public greyfern::Object {
public:
    // From the shared registries: mesh "dome-1.rmsh", program "terrain/dome", textures "clouds.jpg"
    // (sampler "diffuse") and "normal_depth". False when one of them is not registered.
    bool init();
    // The same from given objects; a null texture is left out of the sampler set.
    bool init(const greyfern::Ref<greyfern::Program>& program, const greyfern::Ref<greyfern::Mesh>& mesh,
              const greyfern::Ref<greyfern::Texture>& clouds, const greyfern::Ref<greyfern::Texture>& normalDepth);

    // Draws the dome's range with the view's matrices (identity model) and "viewport" = invViewport.
    void render(greyfern::Device& device, const greyfern::Matrix4& view, const float invViewport[2]);

    greyfern::Ref<greyfern::Program> program;
    greyfern::Ref<greyfern::SamplerSet> samplers;
    greyfern::Ref<greyfern::Mesh> mesh;
    greyfern::Ref<greyfern::VertexArrayObject> vertexArray;

private:
    int32_t viewportLocation = -1;
};

}  // namespace selvara
