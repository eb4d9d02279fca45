/*
 * Draws one sub-mesh range at the place of each enabled node, with a single program, vertex array
 * and sampler set shared by the whole batch. Both init overloads meet in the one taking a mesh,
 * which must have returned true before draw runs. After that only the matrices change from node to
 * node.
 */
#include "demo/parts/VirusShellPass.h"

#include <cstdint>
#include <string>

#include "demo/parts/PartHelpers.h"
#include "engine/core/LoadReport.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "engine/scene/Model.h"
#include "engine/scene/Scene.h"

using namespace greyfern;

namespace selvara {

bool VirusShellPass::init(size_t shellRange) {
    return init(MeshRegistry::get("virus-1.rmsh"), shellRange, "virus-1.rmsh");
}

bool VirusShellPass::init(const Ref<Mesh>& mesh, size_t shellRange, const std::string& meshName) {
    program = ProgramRegistry::get("terrain/gradient");
    if (!program) {
        LoadReport::problem("terrain/gradient", "program is not registered");
        return false;
    }
    // Ranges count from 0, so a mesh with 2 ranges accepts shellRange 1 and refuses 2.
    if (!mesh || mesh->ranges.size() <= shellRange) {
        LoadReport::problem(meshName, "is missing or has no range " + std::to_string(shellRange));
        return false;
    }
    vertexArray = createVertexArray(program, mesh);
    range = mesh->ranges[shellRange];
    samplers = buildSamplerSet(program, {{"gradient.png", "diffuse"},
                                         {"normal_depth", "normal_depth"},
                                         {"cubemaps/viruslight", "cubemap"}});
    uniforms.resolve(*program);
    return bool(vertexArray);
}

void VirusShellPass::draw(Device& device, const Matrix4& view, std::span<const Ref<Node>> nodes,
                          const float invViewport[2], const float projCoeffs[5]) const {
    device.bindProgram(program);
    // A location below 0 means the program has no such active uniform, so the upload is skipped.
    if (uniforms.viewport >= 0) glUniform2f(uniforms.viewport, invViewport[0], invViewport[1]);
    if (uniforms.projCoeffs >= 0) glUniform1fv(uniforms.projCoeffs, 5, projCoeffs);
    device.bindSamplerSet(samplers);
    device.bindVertexArray(vertexArray);
    // The range counts in elements but glDrawElements takes a byte offset: firstIndex 300 with
    // 2-byte indices gives 600.
    const auto* offset = reinterpret_cast<const void*>(intptr_t(range.firstIndex) * device.indexSize());
    for (const Ref<Node>& node : nodes) {
        if (!node->enabled) continue;
        Scene::setMatrices(view * node->transform.worldMatrix, device, uint32_t(program->standardMatrixMask));
        glDrawElements(GL_TRIANGLES, range.indexCount, device.indexType(), offset);
    }
    device.bindVertexArray(nullptr);
}

}  // namespace selvara
