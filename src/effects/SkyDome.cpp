/*
 * Collects the dome's mesh, program and textures in init and draws the mesh's first range in
 * render. The registry lookup hands over to the init that takes objects, which builds the sampler
 * set and vertex array; render relies on both, so it must follow an init that returned true.
 */
#include "effects/SkyDome.h"

#include <cstdint>

#include "engine/resources/Registry.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "engine/scene/Scene.h"

namespace selvara {

using greyfern::Ref;

bool SkyDome::init() {
    const Ref<greyfern::Texture>& clouds = greyfern::TextureRegistry::get("clouds.jpg");
    const Ref<greyfern::Texture>& normalDepth = greyfern::TextureRegistry::get("normal_depth");
    if (!clouds || !normalDepth) return false;
    return init(greyfern::ProgramRegistry::get("terrain/dome"), greyfern::MeshRegistry::get("dome-1.rmsh"), clouds,
                normalDepth);
}

bool SkyDome::init(const Ref<greyfern::Program>& newProgram, const Ref<greyfern::Mesh>& newMesh,
                   const Ref<greyfern::Texture>& clouds, const Ref<greyfern::Texture>& normalDepth) {
    // Checked before any member is assigned, so a refused call leaves an earlier setup as it was.
    if (!newProgram || !newMesh || !newMesh->vertexBuffer || !newMesh->indexBuffer || newMesh->ranges.empty())
        return false;
    program = newProgram;
    mesh = newMesh;
    greyfern::SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.create();
    if (clouds) builder.add(clouds, "diffuse");
    if (normalDepth) builder.add(normalDepth, "normal_depth");
    samplers = builder.result();
    vertexArray = greyfern::createVertexArray(program, mesh->vertexBuffer, mesh->indexBuffer);
    const greyfern::UniformInfo* viewport = program->findUniform("viewport");
    viewportLocation = viewport ? viewport->location : -1;
    return true;
}

void SkyDome::render(greyfern::Device& device, const greyfern::Matrix4& view, const float invViewport[2]) {
    device.bindProgram(program);
    // glUniform2f acts on the program in use, so this has to follow bindProgram.
    if (viewportLocation >= 0) glUniform2f(viewportLocation, invViewport[0], invViewport[1]);
    greyfern::Scene::setMatrices(view, device, uint32_t(program->standardMatrixMask));
    device.bindSamplerSet(samplers);
    device.bindVertexArray(vertexArray);
    const greyfern::MeshRange& range = mesh->ranges[0];
    // With an index buffer bound, the last argument is a byte offset: firstIndex 6 with 2-byte
    // indices gives 12.
    glDrawElements(GLenum(range.primitive), range.indexCount, device.indexType(),
                   reinterpret_cast<const void*>(intptr_t(range.firstIndex) * device.indexSize()));
    device.bindVertexArray(nullptr);
}

}  // namespace selvara
