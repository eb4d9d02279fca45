#pragma once
// The render context of one drawing traversal: the device and one stack per kind of state (blend,
// depth-stencil, rasterizer, sampler sets, programs). The owner assigns the device and calls reset
// before every traversal; reset puts the default records at the bottom of the three record stacks.
// The top of the program stack is the current program and decides which matrices the traversal
// computes for each drawable. Stacks keep their capacity, so a frame after the first allocates nothing.
#include <vector>

#include "engine/gpu/Device.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/RenderState.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace greyfern {

class StateSet : public Object {
public:
    StateSet();

    // Empties every stack, pushes the three defaults and applies them. Program and sampler-set stacks
    // stay empty.
    void reset();

    void pushBlend(const BlendState& state);
    void popBlend();
    // Push and apply; the stack must not be empty (reset was called).
    void pushDepthStencil(const DepthStencilState& state);
    // Removes the top; when an entry remains it is applied again.
    void popDepthStencil();
    void pushRasterizer(const RasterizerState& state);
    void popRasterizer();

    // Push and bind through the device (which also uploads the device-level matrices the program
    // declares, and does nothing while program binding is switched off).
    void pushProgram(const Ref<Program>& program);
    // Pops; when a program remains it is bound again, otherwise the popped one stays bound.
    void popProgram();
    void pushSamplerSet(const Ref<SamplerSet>& samplerSet);
    void popSamplerSet();

    // The program on top of the stack, or null.
    Program* currentProgram() const { return programs.empty() ? nullptr : programs.back().get(); }

    Ref<Device> device;
    std::vector<BlendState> blendStates;
    std::vector<DepthStencilState> depthStencilStates;
    std::vector<RasterizerState> rasterizerStates;
    std::vector<Ref<SamplerSet>> samplerSets;
    std::vector<Ref<Program>> programs;
    // Program nodes that carry an alternate program push that one instead.
    bool useAlternatePrograms = false;
    BlendState defaultBlend;
    DepthStencilState defaultDepthStencil;
    RasterizerState defaultRasterizer;
};

}  // namespace greyfern
