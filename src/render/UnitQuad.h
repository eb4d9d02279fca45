#pragma once
// The unit quad every full-screen pass draws: four corners (1, 1), (0, 1), (1, 0), (0, 0) of two
// floats (POSITION, stride 8), static, drawn as a 4-vertex triangle strip; the vertex stages map
// 0..1 to the whole target. Each user family keeps one shared copy; creating needs the GL context.
#include "engine/gpu/BufferObject.h"
#include "engine/core/Ref.h"

namespace selvara {

greyfern::Ref<greyfern::VertexBuffer> createUnitQuad();
// Draws the quad whose vertex array or vertex buffer is bound.
void drawUnitQuad();
// Clears colour attachment 0 of the bound framebuffer to (0, 0, 0, 0), the frame's clear colour.
void clearColourToBlack();

}  // namespace selvara
