#pragma once
// The unit quad every full-screen pass draws: four corners (1, 1), (0, 1), (1, 0), (0, 0) of two
// floats (POSITION, stride 8), static, drawn as a 4-vertex triangle strip; the vertex stages map
// 0..1 to the whole target. Each user family keeps one shared copy; creating needs the GL context.
#include <cstdint>

#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Device.h"
#include "engine/core/Ref.h"

namespace selvara {

greyfern::Ref<greyfern::VertexBuffer> createUnitQuad();

// One family's shared quad: made by the first acquire, let go by the last release. The holders are
// counted, not the references, so a reference held elsewhere (a device's bound vertex buffer) never
// keeps the family's copy, and with it a GL name of a context gone, into the next load.
class SharedUnitQuad {
public:
    greyfern::Ref<greyfern::VertexBuffer> acquire();
    // One for each acquire.
    void release();
    bool exists() const { return bool(quad); }

private:
    greyfern::Ref<greyfern::VertexBuffer> quad;
    int32_t holders = 0;
};
// Draws the quad whose vertex array or vertex buffer is bound.
void drawUnitQuad();
// Clears colour attachment 0 of the device's framebuffer to (0, 0, 0, 0), the frame's clear colour.
void clearColourToBlack(greyfern::Device& device);

}  // namespace selvara
