#pragma once
// A GL framebuffer assembled from up to eleven attachment slots (0-7 colour, 8 depth, 9 stencil,
// 10 depth-stencil) and checked for completeness once by `build`. Draw buffers are listed in slot
// order. The device binds it; the framebuffer holds its textures until it is destroyed.
#include <cstdint>

#include "engine/gpu/GL.h"
#include "engine/gpu/Texture.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace greyfern {

struct FramebufferSlot {
    int32_t point = 0;
    Ref<Texture> texture;
    int32_t level = 0;
    // The layer of a 3-D texture, or the face of a cube map (+X, +Y, +Z, -X, -Y, -Z).
    int32_t layer = 0;
};

// GL attachment of an attachment point 0 to 10.
GLenum attachmentOf(int32_t point);

class Framebuffer : public Object {
public:
    static constexpr int32_t SlotCount = 11;
    static constexpr int32_t ColorSlots = 8;
    static constexpr int32_t DepthSlot = 8;
    static constexpr int32_t StencilSlot = 9;
    static constexpr int32_t DepthStencilSlot = 10;

    Framebuffer();
    ~Framebuffer() override;

    // Holds the texture (not null) in the slot at level 0, layer 0; set level and layer directly.
    void attach(int32_t slot, const Ref<Texture>& texture);
    // Attaches every slot and checks completeness; false (GL framebuffer deleted, slots kept) when
    // incomplete. Runs once; needs at least one attachment.
    bool build();
    // Binds for drawing and selects the draw buffers; used by the device.
    void bind() const;

    FramebufferSlot slots[SlotCount];
    GLuint name = 0;
    // Set by the creator; the device uses them for viewport and scissor.
    int32_t width = 0;
    int32_t height = 0;
    GLenum drawBuffers[8] = {};
    int32_t drawBufferCount = 0;
};

}  // namespace greyfern
