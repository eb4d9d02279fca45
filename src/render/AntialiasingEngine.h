#pragma once
// Antialiasing of the finished picture. The composite draws its graded picture into the shared
// "mlaa_buffer" instead of the window (reading the lit picture between its texels, so that the
// distortion's sub-pixel push moves it smoothly); this engine then draws the window's picture from it
// with "post/mlaa" in one full-screen pass: pixels on a luma edge (a silhouette's stair step, a wire,
// a far tile's rim, a spark) are blended towards their four neighbours by how far they stand out of
// them, and the film grain is added after the smoothing. Each pixel reads five texels.
// (One pass: a separate edge pass into "edge_buffer", from the colour or from the G-buffer's depth
// steps, cost a full-screen copy or more and brought the picture under half a percent nearer a
// supersampled one.)
//
// Owned by a composite (BlitEngine): init while the part loads (needs "post/mlaa", the "mlaa_buffer"
// framebuffer and texture and "noise.png" registered); apply once per frame after the composite's
// draw. Nothing is allocated in apply.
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
    // The smoothed picture with film grain into the window's framebuffer. quad is the composite's
    // full-screen quad; noise the composite's "noiseParams" and invViewport its grain's scale.
    void apply(greyfern::Device& device, const greyfern::Ref<greyfern::VertexBuffer>& quad, const float noise[3],
               const float invViewport[2]);

private:
    int32_t width = 0;
    int32_t height = 0;
    greyfern::Ref<greyfern::Program> blendProgram;
    greyfern::Ref<greyfern::SamplerSet> blendInputs;
    greyfern::Ref<greyfern::Framebuffer> pictureTarget;
};

}  // namespace selvara
