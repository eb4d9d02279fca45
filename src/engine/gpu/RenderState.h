#pragma once
// Fixed-function render state as plain records. Render passes and state nodes describe what they want
// with these and hand them to the Device, which compares them field by field with what the driver
// holds. Enumerations are small indices into the GL tables below; the default-constructed records are
// the state of a fresh context, which is also what Device::resetState applies every frame.
#include <cstdint>

#include "engine/gpu/GL.h"

namespace greyfern {

enum class BlendFactor : int32_t {
    Zero = 0,
    One = 1,
    SrcAlpha = 2,
    OneMinusSrcAlpha = 3,
    DstAlpha = 4,
    OneMinusDstAlpha = 5,
    SrcColor = 6,
    OneMinusSrcColor = 7,
    DstColor = 8,
    OneMinusDstColor = 9,
};

enum class CompareFunction : int32_t {
    Always = 0,
    Less = 1,
    LessEqual = 2,
    Equal = 3,
    NotEqual = 4,
    GreaterEqual = 5,
    Greater = 6,
    Never = 7,
};

enum class StencilOperation : int32_t {
    Zero = 0,
    Keep = 1,
    Replace = 2,
    Increment = 3,
    Decrement = 4,
    Invert = 5,
    IncrementWrap = 6,
    DecrementWrap = 7,
};

enum class FaceWinding : int32_t { Clockwise = 0, CounterClockwise = 1 };

enum class CullMode : int32_t { Front = 0, Back = 1, FrontAndBack = 2 };

enum class BlendEquation : int32_t { Add = 0, Minimum = 1, Maximum = 2, Subtract = 3, ReverseSubtract = 4 };

// GL values of the enumerations.
GLenum toGL(BlendFactor factor);
GLenum toGL(CompareFunction function);
GLenum toGL(StencilOperation operation);
GLenum toGL(FaceWinding winding);
GLenum toGL(CullMode mode);
GLenum toGL(BlendEquation equation);

struct BlendState {
    bool enabled = false;
    BlendEquation equation = BlendEquation::Add;
    BlendFactor srcColor = BlendFactor::Zero;
    BlendFactor srcAlpha = BlendFactor::Zero;
    BlendFactor dstColor = BlendFactor::Zero;
    BlendFactor dstAlpha = BlendFactor::Zero;
    bool writeRed = true;
    bool writeGreen = true;
    bool writeBlue = true;
    bool writeAlpha = true;
    // Bits 0 to 3 switch blending per draw buffer 0 to 3; enabling blending needs at least one bit.
    int32_t bufferBlendMask = 0;

    bool operator==(const BlendState&) const = default;
};

struct DepthStencilState {
    bool depthTest = false;
    bool depthWrite = true;
    bool depthClamp = false;
    CompareFunction depthFunction = CompareFunction::Less;
    bool stencilTest = false;
    int32_t stencilReference = 0;
    // Both the stencil write mask and the comparison mask.
    int32_t stencilMask = -1;
    CompareFunction stencilFunction = CompareFunction::Always;
    StencilOperation stencilFail = StencilOperation::Keep;
    StencilOperation depthFail = StencilOperation::Keep;
    StencilOperation depthPass = StencilOperation::Keep;

    bool operator==(const DepthStencilState&) const = default;
};

struct RasterizerState {
    float pointSize = 1.0f;
    float lineWidth = 1.0f;
    bool cullEnabled = true;
    FaceWinding frontFace = FaceWinding::CounterClockwise;
    CullMode cullMode = CullMode::Back;
    bool scissorTest = false;
    bool clampFragmentColor = true;
    bool clampVertexColor = true;
    bool clampReadColor = true;

    bool operator==(const RasterizerState&) const = default;
};

}  // namespace greyfern
