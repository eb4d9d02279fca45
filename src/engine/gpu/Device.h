#pragma once
// The single point through which GL objects are bound and fixed-function state is changed. It
// remembers what the driver holds and only issues a call when a requested value differs (point size
// and line width tolerate 0.1; binding the program or vertex array already bound issues nothing), so
// callers may apply full state records freely. The same holds for what binds do besides binding:
// the viewport and scissor box a framebuffer bind sets, the active texture unit and what each unit
// holds (draw and read buffers belong to each framebuffer and are set when it is built). It also
// holds the fourteen standard matrices and
// uploads each only to programs that declare it. With caching switched off it keeps remembering but
// sends every value of every record and every bind, which must draw exactly the same pictures.
// Construct after the GL 3.3 context exists; GL thread only; `resetState` at the start of every frame
// (the framebuffer binding, viewport, scissor box and texture units survive it). Nothing else changes
// the state the device remembers: buffers are written through a binding point nobody draws from,
// programs take their constants with the current program put back, and a texture bound outside the
// device (an upload) only makes it forget what its units hold.
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Framebuffer.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/RenderState.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/Texture.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/core/Matrix3.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace greyfern {

class Device : public Object {
public:
    Device();
    ~Device() override;

    // Null returns to the window's framebuffer without touching viewport and scissor; a framebuffer
    // sets both to its size. Binding the bound framebuffer again issues nothing.
    void bindFramebuffer(const Ref<Framebuffer>& framebuffer);
    // Only when a framebuffer is bound: back to the window's, viewport and scissor to the size (> 0).
    void bindDefaultFramebuffer(int32_t width, int32_t height);
    // Ignored while program binding is off. Uploads the stored projection, projection inverse,
    // texture and view normal matrices the program declares. Binding the bound program again issues
    // no call, except the upload of those matrices when they were stored since.
    void bindProgram(const Ref<Program>& program);
    // Leaves no program current (program 0); ignored while program binding is off, and issues no call
    // when no program is bound.
    void unbindProgram();
    // Connects the buffer's attributes to the bound program's attributes of the same semantic; the
    // program's attributes the buffer lacks are switched off, so none reads from an earlier buffer.
    void bindVertexBuffer(const Ref<VertexBuffer>& buffer);
    void bindIndexBuffer(const Ref<IndexBuffer>& buffer);
    // Null goes back to the device's own vertex array. Binding the bound one again issues no call.
    void bindVertexArray(const Ref<VertexArrayObject>& vertexArray);
    // Ignored while texture binding is off. Unbinds the previous set's textures first.
    void bindSamplerSet(const Ref<SamplerSet>& samplerSet);
    // Ignored while texture binding is off. The bound program must declare the sampler; the binding
    // is not remembered.
    void bindTexture(std::string_view sampler, const Ref<Texture>& texture);

    void applyBlendState(const BlendState& state);
    void applyDepthStencilState(const DepthStencilState& state);
    void applyRasterizerState(const RasterizerState& state);

    // Stores the matrix (slots 0-9 take 4x4, 10-13 take 3x3) and uploads it at once when the bound
    // program declares it. A program must be bound.
    void setMatrix(StandardMatrix slot, const Matrix4& matrix);
    void setMatrix(StandardMatrix slot, const Matrix3& matrix);
    // Stores the matrix without uploading it; the next program bound, or the next setMatrix of a
    // derived slot, sees it. Needs no bound program (the scene stores the view before drawing).
    void storeMatrix(StandardMatrix slot, const Matrix4& matrix);
    void storeMatrix(StandardMatrix slot, const Matrix3& matrix);

    // Lets vertex shaders write gl_PointSize (point sprites of the particle passes).
    void setProgramPointSize(bool enabled);

    // Clears every draw buffer of the bound framebuffer (the window's back buffer when none is bound)
    // to colour, and its depth and stencil. Like a draw, it keeps to the write masks and the scissor
    // box of the state last applied; it changes no state.
    void clear(const float colour[4], float depth, int32_t stencil);
    // The same for one draw buffer's colour alone, and for depth and stencil alone.
    void clearColour(int32_t drawBuffer, const float colour[4]);
    void clearDepthStencil(float depth, int32_t stencil);
    // Copies the lower-left width x height pixels of the bound framebuffer's first colour buffer (the
    // window's back buffer when none is bound) into rgba as 8-bit RGBA rows, bottom row first, with
    // no padding; rgba must hold width * height * 4 bytes.
    void readPixels(int32_t width, int32_t height, std::span<uint8_t> rgba);

    // Default records, identity matrices, nothing bound but the device's own vertex array, the last
    // sampler set's units emptied, both binding switches on. The framebuffer stays bound.
    void resetState();

    // While off, bindProgram does nothing: a caller imposes its own program on a subtree.
    void setProgramBindingEnabled(bool enabled) { programBindingOn = enabled; }
    bool programBindingEnabled() const { return programBindingOn; }
    // While off, bindSamplerSet and bindTexture do nothing.
    void setTextureBindingEnabled(bool enabled) { textureBindingOn = enabled; }
    bool textureBindingEnabled() const { return textureBindingOn; }
    // On by default. Off, every apply sends its whole record and every bind is sent, whatever is
    // remembered: a check that the remembered state is what the driver holds.
    void setCachingEnabled(bool enabled) { cachingOn = enabled; }
    bool cachingEnabled() const { return cachingOn; }

    const Ref<Framebuffer>& framebuffer() const { return boundFramebuffer; }
    const Ref<Program>& program() const { return boundProgram; }
    const Ref<VertexBuffer>& vertexBuffer() const { return boundVertexBuffer; }
    const Ref<IndexBuffer>& indexBuffer() const { return boundIndexBuffer; }
    const Ref<VertexArrayObject>& vertexArray() const { return boundVertexArray; }
    const Ref<VertexArrayObject>& defaultVertexArray() const { return ownVertexArray; }
    const Ref<SamplerSet>& samplerSet() const { return boundSamplerSet; }
    // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT, for glDrawElements.
    GLenum indexType() const { return currentIndexType; }
    // Bytes per index: 2 or 4.
    int32_t indexSize() const { return currentIndexSize; }
    const BlendState& blendState() const { return blend; }
    const DepthStencilState& depthStencilState() const { return depthStencil; }
    const RasterizerState& rasterizerState() const { return rasterizer; }
    // Slots 0 to 9.
    const Matrix4& matrix4(StandardMatrix slot) const;
    // Slots 10 to 13.
    const Matrix3& matrix3(StandardMatrix slot) const;

    // The most texture units the device keeps track of (GL 3.3 offers at least 48 combined).
    static constexpr int32_t TrackedUnits = 48;

private:
    // The viewport and the scissor box at (0, 0) of that size, each only when it differs.
    void setTargetSize(int32_t width, int32_t height);
    void selectUnit(int32_t unit);
    // Puts name (0: nothing) on the unit's target, taking off a texture of another target first.
    void bindUnit(int32_t unit, GLenum target, GLuint name);
    // What the units hold is unknown after a texture was bound outside the device.
    void checkOutsideBinds();
    void disableProgramAttributes();
    void unbindSamplerSetTextures();
    void setIndexSize(int32_t bytes);
    void uploadMatrix(StandardMatrix slot) const;
    // Whether a call for a remembered value that is `same` must be sent.
    bool send(bool same) const { return !same || !cachingOn; }

    Ref<Framebuffer> boundFramebuffer;
    Ref<Program> boundProgram;
    Ref<VertexBuffer> boundVertexBuffer;
    Ref<IndexBuffer> boundIndexBuffer;
    Ref<VertexArrayObject> boundVertexArray;
    Ref<VertexArrayObject> ownVertexArray;
    Ref<SamplerSet> boundSamplerSet;
    GLenum currentIndexType = GL_UNSIGNED_SHORT;
    int32_t currentIndexSize = 2;
    BlendState blend;
    DepthStencilState depthStencil;
    RasterizerState rasterizer;
    Matrix4 matrices4[StandardMatrix4Count];
    Matrix3 matrices3[StandardMatrixCount - StandardMatrix4Count];
    bool programBindingOn = true;
    bool textureBindingOn = true;
    bool programPointSizeOn = false;
    bool cachingOn = true;
    // Matrices a bind uploads that were stored while the program was already bound: a bind of that
    // same program, which issues nothing else, still sends them.
    uint32_t storedSinceBind = 0;
    // -1: not known yet, so the first call goes out.
    int32_t viewport[4] = {-1, -1, -1, -1};
    int32_t scissor[4] = {-1, -1, -1, -1};
    int32_t activeUnit = -1;
    struct UnitContents {
        GLenum target = 0;
        GLuint name = 0;
        bool known = false;
    };
    UnitContents units[TrackedUnits];
    uint32_t outsideBindsSeen = 0;
};

}  // namespace greyfern
