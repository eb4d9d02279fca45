/*
 * Holds the resources an effect needs to draw and manages the quad that all engines share. The
 * first initialisation creates the quad, and each engine's release checks whether it was the last
 * user. Drawing needs a successful initialisation first, since that builds the vertex array.
 */
#include "render/MultiPassEngine.h"

#include "engine/core/Assert.h"
#include "render/UnitQuad.h"

namespace selvara {

using namespace greyfern;

namespace {

// The module's own reference; each initialised engine holds one more.
Ref<VertexBuffer> sharedQuad;

}  // namespace

MultiPassEngine::MultiPassEngine(const Ref<Program>& program) : engineProgram(program) {}

MultiPassEngine::~MultiPassEngine() {
    // In a destructor this runs the base version, even if a derived class overrides it.
    release();
    engineProgram.reset();
}

bool MultiPassEngine::sharedQuadExists() { return bool(sharedQuad); }

bool MultiPassEngine::init(const Ref<Framebuffer>& temporaryTarget, const Ref<Framebuffer>& outputTarget) {
    GF_ASSERT(engineProgram);
    if (!outputTarget) return false;
    temporary = temporaryTarget;
    output = outputTarget;
    if (!sharedQuad) sharedQuad = createUnitQuad();
    quad = sharedQuad;
    vertexArray = createVertexArray(engineProgram, quad, nullptr);
    return true;
}

void MultiPassEngine::release() {
    temporary.reset();
    output.reset();
    vertexArray.reset();
    if (!quad) return;
    quad.reset();
    // A count of one means only the module's own reference is left, so this engine's must be
    // dropped first.
    if (sharedQuad && sharedQuad->referenceCount() == 1) sharedQuad.reset();
}

void MultiPassEngine::drawQuad(Device& device) {
    device.bindVertexArray(vertexArray);
    drawUnitQuad();
    device.bindVertexArray(nullptr);
}

void MultiPassEngine::blendOff(Device& device) {
    static const BlendState off;
    device.applyBlendState(off);
}

}  // namespace selvara
