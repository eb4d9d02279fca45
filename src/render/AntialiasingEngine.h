#pragma once
// Morphological antialiasing of the finished picture. The composite draws its graded picture into
// the shared "mlaa_buffer" instead of the window; this engine then marks where the picture's luma
// steps (more readily across silhouettes, from depth) into "edge_buffer" with "post/edge_depth", and
// draws the window's picture with "post/mlaa", which follows each run of edges to its ends, rebuilds
// the line the stair steps stand for and blends each pixel along the run with its neighbour across
// it by the share of the pixel beyond that line. The film grain is added in that last draw, after
// the smoothing. Two full-screen draws; pixels away from edges read four texels.
//
// Owned by a composite (BlitEngine): init while the part loads (needs the shared programs, the
// "edge_buffer" and "mlaa_buffer" framebuffers and textures, "backbuffer_depth" and "noise.png"
// registered); apply once per frame after the composite's draw. Nothing is allocated in apply.
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/Framebuffer.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"

namespace selvara {

class AntialiasingEngine : public greyfern::Object {
public:
    // False when a program, framebuffer or texture is missing or the targets are not width x height.
    bool init(int32_t width, int32_t height);
    // The framebuffer the composite draws the picture into.
    const greyfern::Ref<greyfern::Framebuffer>& picture() const { return pictureTarget; }
    // Edges, then the smoothed picture with film grain into the window's framebuffer. quad is the
    // composite's full-screen quad; cameraRange as the composite holds it; noise the composite's
    // "noiseParams" and grain its "invViewport" scale.
    void apply(greyfern::Device& device, const greyfern::Ref<greyfern::VertexBuffer>& quad, const float cameraRange[4],
               const float noise[3], const float invViewport[2]);

private:
    int32_t width = 0;
    int32_t height = 0;
    greyfern::Ref<greyfern::Program> edgeProgram;
    greyfern::Ref<greyfern::Program> blendProgram;
    greyfern::Ref<greyfern::SamplerSet> edgeInputs;
    greyfern::Ref<greyfern::SamplerSet> blendInputs;
    greyfern::Ref<greyfern::Framebuffer> edgeTarget;
    greyfern::Ref<greyfern::Framebuffer> pictureTarget;
};

}  // namespace selvara
