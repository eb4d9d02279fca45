/*
 * Collects textures in numbered slots and turns them into one GL framebuffer object. Textures,
 * with their level and layer, go into the slots first; the build then attaches the filled slots,
 * fixes the draw buffers and asks GL whether the result is complete. A name other than 0 marks a
 * built object: binding requires it, building refuses it, and the destructor deletes it.
 */
#include "engine/gpu/Framebuffer.h"

#include "engine/core/Assert.h"

namespace greyfern {

// The colour attachment enums are consecutive, so slot 5 gives GL_COLOR_ATTACHMENT5. Slot 10 is
// the one left for the final return.
GLenum attachmentOf(int32_t point) {
    GF_ASSERT(point >= 0 && point < Framebuffer::SlotCount);
    if (point < Framebuffer::ColorSlots) return GLenum(GL_COLOR_ATTACHMENT0 + point);
    if (point == Framebuffer::DepthSlot) return GL_DEPTH_ATTACHMENT;
    if (point == Framebuffer::StencilSlot) return GL_STENCIL_ATTACHMENT;
    return GL_DEPTH_STENCIL_ATTACHMENT;
}

Framebuffer::Framebuffer() {
    for (int32_t i = 0; i < SlotCount; ++i) slots[i].point = i;
}

Framebuffer::~Framebuffer() {
    if (name == 0) return;
    glDeleteFramebuffers(1, &name);
    drawBufferCount = 0;
    for (FramebufferSlot& slot : slots) slot.texture.reset();
}

void Framebuffer::attach(int32_t slot, const Ref<Texture>& texture) {
    GF_ASSERT(slot >= 0 && slot < SlotCount);
    GF_ASSERT(texture);
    slots[slot].texture = texture;
    slots[slot].level = 0;
    slots[slot].layer = 0;
}

bool Framebuffer::build() {
    GF_ASSERT(name == 0);
    glGenFramebuffers(1, &name);
    GF_ASSERT(name != 0);
    glBindFramebuffer(GL_FRAMEBUFFER, name);
    drawBufferCount = 0;
    int32_t depthStencilCount = 0;
    for (const FramebufferSlot& slot : slots) {
        if (!slot.texture) continue;
        const Texture& texture = *slot.texture;
        const GLenum attachment = attachmentOf(slot.point);
        switch (texture.kind) {
            case TextureKind::Texture1D:
                glFramebufferTexture1D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_1D, texture.name, slot.level);
                break;
            case TextureKind::Texture2D:
                glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture.name, slot.level);
                break;
            case TextureKind::Texture3D:
                glFramebufferTexture3D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_3D, texture.name, slot.level,
                                       slot.layer);
                break;
            case TextureKind::Cube:
                // The slot counts faces +X, +Y, +Z, -X, -Y, -Z while GL orders its face enums +X,
                // -X, +Y and so on, so the face cannot simply be added to the first enum.
                glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, TextureCube::attachmentFaceTarget(slot.layer),
                                       texture.name, slot.level);
                break;
            case TextureKind::Renderbuffer:
                glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, texture.name);
                break;
            case TextureKind::Buffer:
                GF_ASSERT(!"a buffer texture cannot be attached");
                break;
        }
        // Colour attachments are packed without gaps: with slots 0 and 2 filled the list is
        // attachments 0 and 2, so fragment output 1 lands in slot 2.
        if (slot.point < ColorSlots)
            drawBuffers[drawBufferCount++] = attachment;
        else
            ++depthStencilCount;
    }
    GF_ASSERT(drawBufferCount + depthStencilCount > 0);
    // Draw and read buffers belong to the framebuffer object: set once here, they hold at every bind.
    if (drawBufferCount == 0) {
        // A new framebuffer object draws to and reads from colour attachment 0, which a depth-only
        // one lacks; GL 3.3 would report it incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    } else {
        glDrawBuffers(drawBufferCount, drawBuffers);
    }
    // The query looks at the bound framebuffer, so it has to come before the unbinding.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    glDeleteFramebuffers(1, &name);
    name = 0;
    drawBufferCount = 0;
    return false;
}

void Framebuffer::bind() const {
    GF_ASSERT(name != 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
}

}  // namespace greyfern
