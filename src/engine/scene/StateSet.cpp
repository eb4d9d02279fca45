/*
 * Keeps the device in step with the stacks: a push applies the new entry, a pop applies the one it
 * uncovers. Reset must run first, with the device assigned, because it lays a default under each
 * record stack; balanced pushes and pops then end with the defaults in force. Programs and sampler
 * sets have no such default, so popping the last one sends nothing to the device.
 */
#include "engine/scene/StateSet.h"

#include "engine/core/Assert.h"

namespace greyfern {

namespace {
// Up to 32 entries per stack fit without reallocation, the default included; deeper nesting still
// works, but the vector grows.
constexpr size_t ReservedDepth = 32;
}

StateSet::StateSet() {
    // The scene defaults differ from the fresh-context records in the depth test: on, less-or-equal.
    defaultDepthStencil.depthTest = true;
    defaultDepthStencil.depthWrite = true;
    // Less-or-equal lets geometry drawn again at exactly the same depth pass the test.
    defaultDepthStencil.depthFunction = CompareFunction::LessEqual;
    blendStates.reserve(ReservedDepth);
    depthStencilStates.reserve(ReservedDepth);
    rasterizerStates.reserve(ReservedDepth);
    samplerSets.reserve(ReservedDepth);
    programs.reserve(ReservedDepth);
}

void StateSet::reset() {
    GF_ASSERT(device);
    blendStates.clear();
    depthStencilStates.clear();
    rasterizerStates.clear();
    samplerSets.clear();
    programs.clear();
    blendStates.push_back(defaultBlend);
    depthStencilStates.push_back(defaultDepthStencil);
    rasterizerStates.push_back(defaultRasterizer);
    device->applyBlendState(defaultBlend);
    device->applyDepthStencilState(defaultDepthStencil);
    device->applyRasterizerState(defaultRasterizer);
}

void StateSet::pushBlend(const BlendState& state) {
    // Without an entry below, the matching pop would have nothing to apply and this state would
    // stay in force.
    GF_ASSERT(!blendStates.empty());
    blendStates.push_back(state);
    device->applyBlendState(state);
}

void StateSet::popBlend() {
    GF_ASSERT(!blendStates.empty());
    blendStates.pop_back();
    if (!blendStates.empty()) device->applyBlendState(blendStates.back());
}

void StateSet::pushDepthStencil(const DepthStencilState& state) {
    GF_ASSERT(!depthStencilStates.empty());
    depthStencilStates.push_back(state);
    device->applyDepthStencilState(state);
}

void StateSet::popDepthStencil() {
    GF_ASSERT(!depthStencilStates.empty());
    depthStencilStates.pop_back();
    if (!depthStencilStates.empty()) device->applyDepthStencilState(depthStencilStates.back());
}

void StateSet::pushRasterizer(const RasterizerState& state) {
    GF_ASSERT(!rasterizerStates.empty());
    rasterizerStates.push_back(state);
    device->applyRasterizerState(state);
}

void StateSet::popRasterizer() {
    GF_ASSERT(!rasterizerStates.empty());
    rasterizerStates.pop_back();
    if (!rasterizerStates.empty()) device->applyRasterizerState(rasterizerStates.back());
}

void StateSet::pushProgram(const Ref<Program>& program) {
    // Unlike the record stacks, this one may be empty here: the first push after a reset finds it
    // so.
    GF_ASSERT(program);
    programs.push_back(program);
    device->bindProgram(program);
}

void StateSet::popProgram() {
    GF_ASSERT(!programs.empty());
    programs.pop_back();
    // With A then B pushed, the first pop binds A again; the second binds nothing, and
    // currentProgram returns null.
    if (!programs.empty()) device->bindProgram(programs.back());
}

void StateSet::pushSamplerSet(const Ref<SamplerSet>& samplerSet) {
    GF_ASSERT(samplerSet);
    samplerSets.push_back(samplerSet);
    device->bindSamplerSet(samplerSet);
}

void StateSet::popSamplerSet() {
    GF_ASSERT(!samplerSets.empty());
    samplerSets.pop_back();
    if (!samplerSets.empty()) device->bindSamplerSet(samplerSets.back());
}

}  // namespace greyfern
