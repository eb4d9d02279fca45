#pragma once
// The glowing shell of the viruses, drawn after the lights into the lit image with "terrain/gradient":
// one draw of a sub-mesh of "virus-1.rmsh" per switched-on virus node. The light passes' state holds
// (additive, no depth test); the program tests the G-buffer's "normal_depth" itself, so shells hide
// behind walls and terrain.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Matrix4.h"
#include "engine/core/Ref.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/Mesh.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/scene/Node.h"
#include "render/SpritePass.h"

namespace selvara {

class VirusShellPass {
public:
    // False when the program, the mesh or its sub-mesh shellRange is missing.
    bool init(size_t shellRange);
    // The same glow over another mesh's range (AllIsBlack's pipes glow like the shells); meshName
    // names it in a load report.
    bool init(const greyfern::Ref<greyfern::Mesh>& mesh, size_t shellRange, const std::string& meshName);
    // Draws over every enabled node; the nodes' world matrices place the shells.
    void draw(greyfern::Device& device, const greyfern::Matrix4& view,
              std::span<const greyfern::Ref<greyfern::Node>> nodes, const float invViewport[2],
              const float projCoeffs[5]) const;

private:
    greyfern::Ref<greyfern::Program> program;
    greyfern::Ref<greyfern::SamplerSet> samplers;
    greyfern::Ref<greyfern::VertexArrayObject> vertexArray;
    greyfern::MeshRange range;
    ScreenUniforms uniforms;
};

}  // namespace selvara
