#pragma once
// The standard state nodes: a program, a sampler set, a depth-stencil record and a rasterizer record,
// each in force for the node's subtree. Built once while a part constructs its scene; a part may swap
// a node's program or sampler set between frames, never during a traversal.
#include "engine/gpu/Program.h"
#include "engine/gpu/RenderState.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/core/Ref.h"
#include "engine/scene/State.h"

namespace greyfern {

class ProgramNode : public State {
public:
    explicit ProgramNode(const Ref<Program>& program);
    void apply(StateSet& set) override;
    void restore(StateSet& set) override;

    Ref<Program> program;
    // Pushed instead of program while the state set asks for alternate programs.
    Ref<Program> alternateProgram;
    // Lets the subtree's vertex shaders set the point size.
    bool programPointSize = false;
};

class SamplerSetNode : public State {
public:
    explicit SamplerSetNode(const Ref<SamplerSet>& samplerSet);
    void apply(StateSet& set) override;
    void restore(StateSet& set) override;

    Ref<SamplerSet> samplerSet;
};

class DepthStencilStateNode : public State {
public:
    explicit DepthStencilStateNode(const DepthStencilState& state) : state(state) {}
    void apply(StateSet& set) override;
    void restore(StateSet& set) override;

    DepthStencilState state;
};

class RasterizerStateNode : public State {
public:
    explicit RasterizerStateNode(const RasterizerState& state) : state(state) {}
    void apply(StateSet& set) override;
    void restore(StateSet& set) override;

    RasterizerState state;
};

}  // namespace greyfern
