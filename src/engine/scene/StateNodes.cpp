/*
 * Each apply pushes the node's record or object onto the matching StateSet stack and each restore
 * pops it, so the calls must pair up, last applied, first restored.
 */
#include "engine/scene/StateNodes.h"

#include "engine/core/Assert.h"
#include "engine/scene/StateSet.h"

namespace greyfern {

namespace {
// GL_PROGRAM_POINT_SIZE is device state; it is switched through the device when the device offers it.
template <class D>
void setProgramPointSize(D& device, bool enabled) {
    // The requires test depends on the template parameter, so for a device type without this
    // method the call is dropped at compile time instead of failing to build.
    if constexpr (requires { device.setProgramPointSize(enabled); }) device.setProgramPointSize(enabled);
}
}  // namespace

ProgramNode::ProgramNode(const Ref<Program>& program) : program(program) { GF_ASSERT(program); }

void ProgramNode::apply(StateSet& set) {
    if (programPointSize) setProgramPointSize(*set.device, true);
    // Both conditions matter: a node without an alternate still pushes its own program.
    if (set.useAlternatePrograms && alternateProgram)
        set.pushProgram(alternateProgram);
    else
        set.pushProgram(program);
}

void ProgramNode::restore(StateSet& set) {
    // One pop fits either branch of apply, since each pushes exactly one program.
    set.popProgram();
    if (programPointSize) setProgramPointSize(*set.device, false);
}

SamplerSetNode::SamplerSetNode(const Ref<SamplerSet>& samplerSet) : samplerSet(samplerSet) {
    GF_ASSERT(samplerSet);
}

void SamplerSetNode::apply(StateSet& set) { set.pushSamplerSet(samplerSet); }

void SamplerSetNode::restore(StateSet& set) { set.popSamplerSet(); }

void DepthStencilStateNode::apply(StateSet& set) { set.pushDepthStencil(state); }

void DepthStencilStateNode::restore(StateSet& set) { set.popDepthStencil(); }

void RasterizerStateNode::apply(StateSet& set) { set.pushRasterizer(state); }

void RasterizerStateNode::restore(StateSet& set) { set.popRasterizer(); }

}  // namespace greyfern
