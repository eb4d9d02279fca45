/*
 * Keeps a copy of the GL bindings, render state and standard matrices, so that calls which would
 * change nothing in the driver can be dropped. A setter typically passes send whether the wanted
 * value equals the held one, then makes the GL call and updates the copy; with caching off the
 * call goes out either way. The program is bound first, since vertex buffers, textures and
 * matrices are matched against its attributes, samplers and uniforms. Matrix copies outlive a
 * program change and feed the next bind. GL calls made elsewhere can leave the copies stale; a
 * counter reveals such calls for texture binds.
 */
#include "engine/gpu/Device.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Assert.h"

namespace greyfern {

namespace {

// Point size and line width changes this small are not worth a driver call.
constexpr float SizeTolerance = 0.1f;

// The matrices a program bind uploads; the others are uploaded when they are set.
constexpr StandardMatrix BindMatrices[] = {StandardMatrix::Projection, StandardMatrix::ProjectionInverse,
                                           StandardMatrix::Texture, StandardMatrix::ViewNormal};

// One bit per matrix slot, used in storedSinceBind; slot numbers must stay below 32 for the shift
// to be defined.
constexpr uint32_t bit(StandardMatrix slot) { return 1u << int32_t(slot); }

void setCapability(GLenum capability, bool enabled) {
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

// A core context refuses attribute pointers and draws without a vertex array, so the device makes
// its own and binds it whenever no caller's array is wanted. The count of outside texture binds is
// read as a starting point, so only later ones make the unit records doubtful.
Device::Device() {
    outsideBindsSeen = Texture::bindsOutsideDevice();
    ownVertexArray = new VertexArrayObject;
    glGenVertexArrays(1, &ownVertexArray->name);
    GF_ASSERT(ownVertexArray->name != 0);
    glBindVertexArray(ownVertexArray->name);
    glEnable(GL_CULL_FACE);
}

// Needs the context current, because dropping a last reference can destroy a buffer, which deletes
// its GL name. Zero is bound before the device lets go of its own vertex array, so that array is
// no longer current by then.
Device::~Device() {
    boundFramebuffer.reset();
    boundProgram.reset();
    boundVertexBuffer.reset();
    boundIndexBuffer.reset();
    boundVertexArray.reset();
    glBindVertexArray(0);
    ownVertexArray.reset();
    boundSamplerSet.reset();
}

void Device::setTargetSize(int32_t width, int32_t height) {
    if (send(viewport[0] == 0 && viewport[1] == 0 && viewport[2] == width && viewport[3] == height)) {
        glViewport(0, 0, width, height);
        viewport[0] = viewport[1] = 0;
        viewport[2] = width;
        viewport[3] = height;
    }
    // Compared apart from the viewport, since either may already fit. The box follows the target
    // even while the scissor test is off, so switching the test on later does not clip to an older
    // target's size.
    if (send(scissor[0] == 0 && scissor[1] == 0 && scissor[2] == width && scissor[3] == height)) {
        glScissor(0, 0, width, height);
        scissor[0] = scissor[1] = 0;
        scissor[2] = width;
        scissor[3] = height;
    }
}

void Device::bindFramebuffer(const Ref<Framebuffer>& framebuffer) {
    if (!send(framebuffer == boundFramebuffer)) return;
    if (framebuffer) {
        framebuffer->bind();
    } else {
        // Null stands for the window's framebuffer. It brings no size along, so viewport and
        // scissor stay as they were.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }
    boundFramebuffer = framebuffer;
    if (framebuffer) setTargetSize(framebuffer->width, framebuffer->height);
}

void Device::bindDefaultFramebuffer(int32_t width, int32_t height) {
    GF_ASSERT(width > 0 && height > 0);
    if (!boundFramebuffer) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    boundFramebuffer.reset();
    setTargetSize(width, height);
}

// Acts on the vertex array bound at the moment and reads the program still held, so it must run
// before boundProgram changes. A negative location means GL gave the attribute no slot; cast to
// GLuint, -1 would become 4294967295.
void Device::disableProgramAttributes() {
    if (!boundProgram) return;
    for (const auto& [attributeName, info] : boundProgram->attributes)
        if (info.location >= 0) glDisableVertexAttribArray(GLuint(info.location));
}

void Device::unbindProgram() {
    if (!programBindingOn || !send(!boundProgram)) return;
    disableProgramAttributes();
    boundProgram = nullptr;
    storedSinceBind = 0;
    glUseProgram(0);
}

void Device::bindProgram(const Ref<Program>& program) {
    if (!programBindingOn) return;
    GF_ASSERT(program && program->name != 0);
    // For the program already in use, only bind matrices stored since the last bind are sent.
    // Projection stored twice and Texture once, both declared, make two uploads, each with the
    // latest value.
    if (!send(program == boundProgram)) {
        for (StandardMatrix slot : BindMatrices)
            if (storedSinceBind & bit(slot)) uploadMatrix(slot);
        storedSinceBind = 0;
        return;
    }
    // The old program's arrays go off while its attribute list is still at hand, as the new one
    // may use other locations. The new program gets its arrays from bindVertexBuffer, so that call
    // must follow a program change even when the buffer stays the same.
    disableProgramAttributes();
    boundProgram = program;
    storedSinceBind = 0;
    glUseProgram(program->name);
    // The other matrices change per node and are uploaded when they are set.
    for (StandardMatrix slot : BindMatrices)
        if (program->declaresMatrix(slot)) uploadMatrix(slot);
}

void Device::bindVertexBuffer(const Ref<VertexBuffer>& buffer) {
    GF_ASSERT(buffer && buffer->name != 0);
    GF_ASSERT(buffer->attributeCount > 0 && buffer->stride > 0);
    // The attribute pointers are set again for the program bound; only the buffer binding can stay.
    if (send(buffer == boundVertexBuffer)) {
        boundVertexBuffer = buffer;
        buffer->bind();
    }
    if (!boundProgram) return;
    // The program's inputs lead and are matched by name to the buffer's semantics, so an attribute
    // the program lacks is ignored. If a semantic was added twice, the first entry wins.
    for (const auto& [attributeName, input] : boundProgram->attributes) {
        if (input.location < 0) continue;
        const VertexAttribute* fed = nullptr;
        for (int32_t i = 0; i < buffer->attributeCount && !fed; ++i)
            if (attributeName == attributeSemanticName(buffer->attributes[i].semantic)) fed = &buffer->attributes[i];
        // An array left on from an earlier buffer would read that buffer, perhaps past its end.
        if (!fed) {
            glDisableVertexAttribArray(GLuint(input.location));
            continue;
        }
        // GL records the buffer now on GL_ARRAY_BUFFER with each pointer, so the bind above has to
        // come first; the last argument is a byte offset into it, not an address. GL_FALSE keeps
        // integer input unscaled: an unsigned byte of 255 would arrive as 255.0, not 1.0.
        glVertexAttribPointer(GLuint(input.location), input.components, input.type, GL_FALSE, buffer->stride,
                              reinterpret_cast<const void*>(intptr_t(fed->offset)));
        glEnableVertexAttribArray(GLuint(input.location));
    }
}

// A size other than 2 is treated as 4.
void Device::setIndexSize(int32_t bytes) {
    if (bytes == 2) {
        currentIndexType = GL_UNSIGNED_SHORT;
        currentIndexSize = 2;
    } else {
        currentIndexType = GL_UNSIGNED_INT;
        currentIndexSize = 4;
    }
}

void Device::bindIndexBuffer(const Ref<IndexBuffer>& buffer) {
    GF_ASSERT(buffer && buffer->name != 0);
    boundIndexBuffer = buffer;
    // Sent without asking send, because the element buffer binding belongs to the current vertex
    // array: the buffer held here may be missing from the array bound since.
    buffer->bind();
    setIndexSize(buffer->indexSize);
}

void Device::bindVertexArray(const Ref<VertexArrayObject>& vertexArray) {
    if (!send(vertexArray == boundVertexArray)) return;
    boundVertexArray.reset();
    // Null returns to the device's own array. The index type stays that of the array just left
    // until bindIndexBuffer sets it again.
    if (!vertexArray) {
        glBindVertexArray(ownVertexArray->name);
        return;
    }
    GF_ASSERT(vertexArray->name != 0);
    boundVertexArray = vertexArray;
    glBindVertexArray(vertexArray->name);
    setIndexSize(vertexArray->indexSize);
}

// The counter tells that a bind happened elsewhere, not which unit it hit, so one such bind makes
// all units unknown. An unknown unit makes the next bindUnit on it send its call whatever the
// record says.
void Device::checkOutsideBinds() {
    const uint32_t outside = Texture::bindsOutsideDevice();
    if (outside == outsideBindsSeen) return;
    outsideBindsSeen = outside;
    for (UnitContents& unit : units) unit.known = false;
}

void Device::selectUnit(int32_t unit) {
    // glBindTexture acts on the active unit, so this has to come before the binds meant for that
    // unit.
    if (!send(unit == activeUnit)) return;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    activeUnit = unit;
}

void Device::bindUnit(int32_t unit, GLenum target, GLuint name) {
    GF_ASSERT(unit >= 0 && unit < TrackedUnits);
    UnitContents& held = units[unit];
    // Nothing on the unit is nothing on any of its targets.
    if (!send(held.known && held.name == name && (held.target == target || name == 0))) return;
    selectUnit(unit);
    // When the unit is unknown or caching is off, emptying goes on below and is sent to the
    // caller's target too.
    if (name == 0 && held.known && cachingOn) {
        // Emptying a unit takes off what it holds, whatever target the caller thought of.
        glBindTexture(held.target, 0);
        held.name = 0;
        return;
    }
    // A unit has a separate binding per target, so a 2D texture would stay beside a new cube map.
    // The old target is emptied first because the record can describe just one texture per unit.
    if (held.known && held.name != 0 && held.target != target) glBindTexture(held.target, 0);
    glBindTexture(target, name);
    held.target = target;
    held.name = name;
    held.known = true;
}

void Device::unbindSamplerSetTextures() {
    if (!boundSamplerSet) return;
    for (const SamplerBinding& binding : boundSamplerSet->bindings())
        bindUnit(binding.unit, binding.texture->target(), 0);
}

void Device::bindSamplerSet(const Ref<SamplerSet>& samplerSet) {
    if (!textureBindingOn) return;
    checkOutsideBinds();
    // The previous set's units the new one does not fill are emptied; the others are only changed.
    if (boundSamplerSet && boundSamplerSet != samplerSet) {
        // With the old set on units 0, 1 and 2 and the new one on 0 and 2, only unit 1 is emptied
        // here; 0 and 2 go straight from old texture to new below. A null set refills nothing, so
        // all three are emptied.
        for (const SamplerBinding& old : boundSamplerSet->bindings()) {
            bool refilled = false;
            if (samplerSet)
                for (const SamplerBinding& binding : samplerSet->bindings()) refilled |= binding.unit == old.unit;
            if (!refilled) bindUnit(old.unit, old.texture->target(), 0);
        }
    }
    // Holding the set keeps its binding list available, which the next change needs to find the
    // units to empty.
    boundSamplerSet = samplerSet;
    if (!samplerSet) return;
    for (const SamplerBinding& binding : samplerSet->bindings()) {
        GF_ASSERT(binding.texture->name != 0 && binding.texture->kind != TextureKind::Renderbuffer);
        bindUnit(binding.unit, binding.texture->target(), binding.texture->name);
    }
}

void Device::bindTexture(std::string_view sampler, const Ref<Texture>& texture) {
    if (!textureBindingOn) return;
    GF_ASSERT(boundProgram);
    const SamplerInfo* info = boundProgram->findSampler(sampler);
    GF_ASSERT(info != nullptr);
    GF_ASSERT(texture && texture->name != 0);
    checkOutsideBinds();
    // The unit comes from the bound program's sampler, and boundSamplerSet does not change, so a
    // later set change does not empty this unit on this call's account. Only the GL name is
    // recorded, which leaves keeping the texture alive to the caller.
    bindUnit(info->unit, texture->target(), texture->name);
}

void Device::applyBlendState(const BlendState& s) {
    if (send(s.bufferBlendMask == blend.bufferBlendMask)) {
        for (GLuint i = 0; i < 4; ++i) {
            const bool now = (s.bufferBlendMask >> i) & 1;
            // With caching on, a held mask of 0001 and a new one of 0011 touch buffer 1 alone.
            if (!send(now == bool((blend.bufferBlendMask >> i) & 1))) continue;
            if (now)
                glEnablei(GL_BLEND, i);
            else
                glDisablei(GL_BLEND, i);
        }
        blend.bufferBlendMask = s.bufferBlendMask;
    }
    if (s.enabled) {
        if (send(blend.enabled)) {
            GF_ASSERT(s.bufferBlendMask != 0);
            glEnable(GL_BLEND);
            blend.enabled = true;
        }
        // Alpha factors both Zero stand for the colour factors (glBlendFunc sets both): compared as the
        // driver holds them, so that the same factors written either way are not sent twice.
        const bool sameAsColour = s.srcAlpha == BlendFactor::Zero && s.dstAlpha == BlendFactor::Zero;
        const bool heldAsColour = blend.srcAlpha == BlendFactor::Zero && blend.dstAlpha == BlendFactor::Zero;
        const BlendFactor srcAlpha = sameAsColour ? s.srcColor : s.srcAlpha;
        const BlendFactor dstAlpha = sameAsColour ? s.dstColor : s.dstAlpha;
        const BlendFactor heldSrcAlpha = heldAsColour ? blend.srcColor : blend.srcAlpha;
        const BlendFactor heldDstAlpha = heldAsColour ? blend.dstColor : blend.dstAlpha;
        // Held colour factors One, One with alpha Zero, Zero equal a new One, One, One, One: both
        // alpha pairs resolve to One, One, and nothing is sent.
        if (send(s.srcColor == blend.srcColor && srcAlpha == heldSrcAlpha && s.dstColor == blend.dstColor &&
                 dstAlpha == heldDstAlpha)) {
            if (s.srcAlpha == BlendFactor::Zero && s.dstAlpha == BlendFactor::Zero)
                glBlendFunc(toGL(s.srcColor), toGL(s.dstColor));
            else
                glBlendFuncSeparate(toGL(s.srcColor), toGL(s.dstColor), toGL(s.srcAlpha),
                                    toGL(s.dstAlpha));
            blend.srcColor = s.srcColor;
            blend.srcAlpha = s.srcAlpha;
            blend.dstColor = s.dstColor;
            blend.dstAlpha = s.dstAlpha;
        }
    } else if (send(!blend.enabled)) {
        // The factors are neither sent nor copied here, so the copy still matches the driver when
        // blending comes back on.
        glDisable(GL_BLEND);
        blend.enabled = false;
    }
    if (send(s.equation == blend.equation)) {
        glBlendEquation(toGL(s.equation));
        blend.equation = s.equation;
    }
    if (send(s.writeRed == blend.writeRed && s.writeGreen == blend.writeGreen && s.writeBlue == blend.writeBlue &&
             s.writeAlpha == blend.writeAlpha)) {
        glColorMask(s.writeRed, s.writeGreen, s.writeBlue, s.writeAlpha);
        blend.writeRed = s.writeRed;
        blend.writeGreen = s.writeGreen;
        blend.writeBlue = s.writeBlue;
        blend.writeAlpha = s.writeAlpha;
    }
}

// The function, operations and mask of a test that is off are neither sent nor copied, so the copy
// keeps what the driver last received and the next enabling compares against that. Depth writes
// and depth clamping are handled whether or not the test is on.
void Device::applyDepthStencilState(const DepthStencilState& s) {
    DepthStencilState& d = depthStencil;
    if (s.depthTest) {
        if (send(d.depthTest)) glEnable(GL_DEPTH_TEST);
        if (send(s.depthFunction == d.depthFunction)) glDepthFunc(toGL(s.depthFunction));
        d.depthTest = true;
        d.depthFunction = s.depthFunction;
    } else if (send(!d.depthTest)) {
        glDisable(GL_DEPTH_TEST);
        d.depthTest = false;
    }
    if (send(s.depthWrite == d.depthWrite)) {
        glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
        d.depthWrite = s.depthWrite;
    }
    if (send(s.depthClamp == d.depthClamp)) {
        setCapability(GL_DEPTH_CLAMP, s.depthClamp);
        d.depthClamp = s.depthClamp;
    }
    if (s.stencilTest) {
        if (send(d.stencilTest)) glEnable(GL_STENCIL_TEST);
        d.stencilTest = true;
        if (send(s.stencilFail == d.stencilFail && s.depthFail == d.depthFail && s.depthPass == d.depthPass)) {
            glStencilOp(toGL(s.stencilFail), toGL(s.depthFail),
                        toGL(s.depthPass));
            d.stencilFail = s.stencilFail;
            d.depthFail = s.depthFail;
            d.depthPass = s.depthPass;
        }
        // The mask is also the comparison mask, so a mask change needs both calls.
        if (send(s.stencilMask == d.stencilMask)) glStencilMask(GLuint(s.stencilMask));
        if (send(s.stencilMask == d.stencilMask && s.stencilReference == d.stencilReference &&
                 s.stencilFunction == d.stencilFunction))
            glStencilFunc(toGL(s.stencilFunction), s.stencilReference, GLuint(s.stencilMask));
        // Copied after both calls, since updating the mask between them would hide its change from
        // the second comparison.
        d.stencilMask = s.stencilMask;
        d.stencilReference = s.stencilReference;
        d.stencilFunction = s.stencilFunction;
    } else if (send(!d.stencilTest)) {
        glDisable(GL_STENCIL_TEST);
        d.stencilTest = false;
    }
}

void Device::applyRasterizerState(const RasterizerState& s) {
    RasterizerState& r = rasterizer;
    if (send(s.cullEnabled == r.cullEnabled)) {
        setCapability(GL_CULL_FACE, s.cullEnabled);
        r.cullEnabled = s.cullEnabled;
    }
    if (send(s.frontFace == r.frontFace)) {
        glFrontFace(toGL(s.frontFace));
        r.frontFace = s.frontFace;
    }
    if (send(s.cullMode == r.cullMode)) {
        glCullFace(toGL(s.cullMode));
        r.cullMode = s.cullMode;
    }
    if (send(s.scissorTest == r.scissorTest)) {
        setCapability(GL_SCISSOR_TEST, s.scissorTest);
        r.scissorTest = s.scissorTest;
    }
    // A change within the tolerance is not remembered either, so both modes send the same size.
    if (std::fabs(s.pointSize - r.pointSize) > SizeTolerance) {
        // The held size moves only together with a call, so small steps add up: from 1.0, a
        // request for 1.06 is dropped, then 1.12 differs by 0.12 and is sent.
        r.pointSize = s.pointSize;
        glPointSize(r.pointSize);
    } else if (!cachingOn) {
        glPointSize(r.pointSize);
    }
    if (std::fabs(s.lineWidth - r.lineWidth) > SizeTolerance) {
        r.lineWidth = s.lineWidth;
        glLineWidth(r.lineWidth);
    } else if (!cachingOn) {
        glLineWidth(r.lineWidth);
    }
    // The core profile knows only the read clamp, so the clamps go out on a change alone, caching or
    // not: nothing in the show turns one off.
    if (s.clampFragmentColor != r.clampFragmentColor) {
        glClampColor(GL_CLAMP_FRAGMENT_COLOR, s.clampFragmentColor ? GL_TRUE : GL_FALSE);
        r.clampFragmentColor = s.clampFragmentColor;
    }
    if (s.clampVertexColor != r.clampVertexColor) {
        glClampColor(GL_CLAMP_VERTEX_COLOR, s.clampVertexColor ? GL_TRUE : GL_FALSE);
        r.clampVertexColor = s.clampVertexColor;
    }
    if (s.clampReadColor != r.clampReadColor) {
        glClampColor(GL_CLAMP_READ_COLOR, s.clampReadColor ? GL_TRUE : GL_FALSE);
        r.clampReadColor = s.clampReadColor;
    }
}

const Matrix4& Device::matrix4(StandardMatrix slot) const {
    GF_ASSERT(int32_t(slot) >= 0 && isStandardMatrix4(slot));
    return matrices4[int32_t(slot)];
}

const Matrix3& Device::matrix3(StandardMatrix slot) const {
    GF_ASSERT(!isStandardMatrix4(slot) && int32_t(slot) < StandardMatrixCount);
    // The 3x3 slots come after the 4x4 ones in the enum but have their own array, so the first of
    // them is element 0.
    return matrices3[int32_t(slot) - StandardMatrix4Count];
}

// glUniform calls write to the program in use, so one must be bound. GL_TRUE makes GL transpose
// the row-by-row floats into its own column order. A program without the uniform gets no call.
void Device::uploadMatrix(StandardMatrix slot) const {
    const UniformInfo* uniform = boundProgram->findUniform(standardMatrixName(slot));
    if (!uniform) return;
    if (isStandardMatrix4(slot))
        glUniformMatrix4fv(uniform->location, 1, GL_TRUE, matrix4(slot).m);
    else
        glUniformMatrix3fv(uniform->location, 1, GL_TRUE, matrix3(slot).m);
}

void Device::setMatrix(StandardMatrix slot, const Matrix4& matrix) {
    GF_ASSERT(boundProgram);
    GF_ASSERT(int32_t(slot) >= 0 && isStandardMatrix4(slot));
    matrices4[int32_t(slot)] = matrix;
    // The current value goes out right here if declared, so a mark left by an earlier storeMatrix
    // is cleared to spare the next bind a repeat.
    storedSinceBind &= ~bit(slot);
    if (boundProgram->declaresMatrix(slot)) uploadMatrix(slot);
}

void Device::setMatrix(StandardMatrix slot, const Matrix3& matrix) {
    GF_ASSERT(boundProgram);
    GF_ASSERT(!isStandardMatrix4(slot) && int32_t(slot) < StandardMatrixCount);
    matrices3[int32_t(slot) - StandardMatrix4Count] = matrix;
    storedSinceBind &= ~bit(slot);
    if (boundProgram->declaresMatrix(slot)) uploadMatrix(slot);
}

// Keeps the value without a GL call. The bit asks the next bind of the same program to upload it;
// binding a different program uploads from the copy anyway. Both cover only the slots in
// BindMatrices, so any other slot reaches a shader through setMatrix alone.
void Device::storeMatrix(StandardMatrix slot, const Matrix4& matrix) {
    GF_ASSERT(int32_t(slot) >= 0 && isStandardMatrix4(slot));
    matrices4[int32_t(slot)] = matrix;
    if (boundProgram && boundProgram->declaresMatrix(slot)) storedSinceBind |= bit(slot);
}

void Device::storeMatrix(StandardMatrix slot, const Matrix3& matrix) {
    GF_ASSERT(!isStandardMatrix4(slot) && int32_t(slot) < StandardMatrixCount);
    matrices3[int32_t(slot) - StandardMatrix4Count] = matrix;
    if (boundProgram && boundProgram->declaresMatrix(slot)) storedSinceBind |= bit(slot);
}

// A framebuffer without draw buffers gets only the depth and stencil clear. GL applies the scissor
// test and the write masks to these clears, so the depth stays as it is while depth writes are
// off.
void Device::clear(const float colour[4], float depth, int32_t stencil) {
    const int32_t buffers = boundFramebuffer ? boundFramebuffer->drawBufferCount : 1;
    for (int32_t i = 0; i < buffers; ++i) glClearBufferfv(GL_COLOR, i, colour);
    glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, stencil);
}

void Device::clearColour(int32_t drawBuffer, const float colour[4]) {
    GF_ASSERT(drawBuffer >= 0 && drawBuffer < (boundFramebuffer ? boundFramebuffer->drawBufferCount : 1));
    glClearBufferfv(GL_COLOR, drawBuffer, colour);
}

void Device::clearDepthStencil(float depth, int32_t stencil) { glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, stencil); }

void Device::readPixels(int32_t width, int32_t height, std::span<uint8_t> rgba) {
    // Four bytes per pixel, so 2 by 3 pixels need 24 bytes; the product is formed in size_t
    // because it could overflow int32_t. GL delivers the bottom row first.
    GF_ASSERT(width > 0 && height > 0 && rgba.size() >= size_t(width) * size_t(height) * 4);
    GF_ASSERT(!boundFramebuffer || boundFramebuffer->drawBufferCount > 0);
    // Binding a framebuffer points only the draw side at it, so the read side is set here and put back.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, boundFramebuffer ? boundFramebuffer->name : 0);
    glReadBuffer(boundFramebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // 4 is GL's initial pack alignment, put back for other reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (boundFramebuffer) glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// Lives outside the three state structs, so resetState leaves it as it is.
void Device::setProgramPointSize(bool enabled) {
    if (!send(enabled == programPointSizeOn)) return;
    programPointSizeOn = enabled;
    if (enabled)
        glEnable(GL_PROGRAM_POINT_SIZE);
    else
        glDisable(GL_PROGRAM_POINT_SIZE);
}

// Leaves the framebuffer, viewport and scissor box alone. The matrix copies become identity
// without an upload; as no program stays bound, the next bindProgram sends the bind matrices its
// program declares.
void Device::resetState() {
    applyBlendState(BlendState());
    applyDepthStencilState(DepthStencilState());
    applyRasterizerState(RasterizerState());
    for (Matrix4& m : matrices4) m = Matrix4::identity();
    for (Matrix3& m : matrices3) m = Matrix3::identity();
    storedSinceBind = 0;
    // The device's own vertex array goes back first: disabling attribute arrays and unbinding the
    // element buffer below must act on that array, never on a caller's vertex array left bound.
    if (send(!boundVertexArray)) glBindVertexArray(ownVertexArray->name);
    boundVertexArray.reset();
    disableProgramAttributes();
    // Done directly because unbindProgram returns early while programBindingOn is false. The
    // attribute arrays go off before this, while boundProgram can still name them.
    if (send(!boundProgram)) glUseProgram(0);
    boundProgram.reset();
    if (boundVertexBuffer) {
        glBindBuffer(bufferTarget(boundVertexBuffer->kind), 0);
        boundVertexBuffer.reset();
    }
    if (boundIndexBuffer) {
        glBindBuffer(bufferTarget(boundIndexBuffer->kind), 0);
        boundIndexBuffer.reset();
    }
    // Comes before the emptying, so that after an outside bind the units count as unknown and the
    // calls are really sent.
    checkOutsideBinds();
    unbindSamplerSetTextures();
    boundSamplerSet.reset();
    programBindingOn = true;
    textureBindingOn = true;
}

}  // namespace greyfern
