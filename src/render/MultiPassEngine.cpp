/*
 * Ties each engine's targets, vertex array and share of one common quad to its init and release,
 * and issues the draw that derived passes end with.
 */
#include "render/MultiPassEngine.h"

#include "engine/core/Assert.h"
#include "render/UnitQuad.h"

namespace selvara {

using namespace greyfern;

namespace {

// The engines' quad; each initialised engine is one holder.
SharedUnitQuad sharedQuad;

}  // namespace

MultiPassEngine::MultiPassEngine(const Ref<Program>& program) : engineProgram(program) {}

MultiPassEngine::~MultiPassEngine() {
    // Runs this class's release, never a derived override.
    release();
    engineProgram.reset();
}

bool MultiPassEngine::sharedQuadExists() { return sharedQuad.exists(); }

bool MultiPassEngine::init(const Ref<Framebuffer>& temporaryTarget, const Ref<Framebuffer>& outputTarget) {
    GF_ASSERT(engineProgram);
    if (!outputTarget) return false;
    temporary = temporaryTarget;
    output = outputTarget;
    // A repeated init keeps its quad, so one engine never counts as two holders.
    if (!quad) quad = sharedQuad.acquire();
    vertexArray = createVertexArray(engineProgram, quad, nullptr);
    return true;
}

void MultiPassEngine::release() {
    temporary.reset();
    output.reset();
    vertexArray.reset();
    // The quad marks this engine's share, so releasing twice, or without init, leaves the count
    // alone.
    if (!quad) return;
    quad.reset();
    sharedQuad.release();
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
