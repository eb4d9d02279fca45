#pragma once
// Base of the screen-space effects that feed the final composite. An engine draws the shared unit
// quad with its program into a temporary and an output framebuffer, reading its inputs through a
// list of sampler sets made by its owner: entry 0 binds the source image, entry 1 the temporary
// framebuffer's colour texture, entry 2 the output framebuffer's colour texture. Ping-pong engines
// need all three; single-pass engines use entry 0 only.
// Lifecycle: construct with the program -> init once -> read the settings block -> apply any number
// of times (nothing is allocated there) -> release (also done by the destructor). All engines share
// one quad, created by the first init and destroyed when the last engine releases it.
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/Framebuffer.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace selvara {

using SamplerSetList = std::vector<greyfern::Ref<greyfern::SamplerSet>>;

class MultiPassEngine : public greyfern::Object {
public:
    ~MultiPassEngine() override;

    // The output is required; the temporary may be null or the output itself (single-pass engines).
    // Takes a reference to the shared quad, creating it first if needed, and builds the vertex array
    // that binds it to the engine's program. False when the output is missing.
    virtual bool init(const greyfern::Ref<greyfern::Framebuffer>& temporary,
                      const greyfern::Ref<greyfern::Framebuffer>& output);
    // Drops the framebuffers, the vertex array and the quad; the last engine to let go of the shared
    // quad destroys it, so a later init makes a new one.
    virtual void release();
    // Runs the effect. The caller guarantees passes >= 1 (exactly 1 for single-pass engines) and an
    // input list of the right length.
    virtual void apply(greyfern::Device& device, const SamplerSetList& inputs, int32_t passes) = 0;
    // The engine's settings block: a four-byte tag (ignored when read) and its parameters, little
    // endian. A short block leaves the parameters it does not reach unchanged and returns false.
    virtual bool read(std::istream& in) = 0;
    virtual bool write(std::ostream& out) const = 0;

    const greyfern::Ref<greyfern::Program>& program() const { return engineProgram; }
    const greyfern::Ref<greyfern::Framebuffer>& temporaryFramebuffer() const { return temporary; }
    const greyfern::Ref<greyfern::Framebuffer>& outputFramebuffer() const { return output; }

    // Whether the engines' shared quad exists right now.
    static bool sharedQuadExists();

protected:
    explicit MultiPassEngine(const greyfern::Ref<greyfern::Program>& program);

    // One full-screen draw: bind the target, the program (its uniforms are set by `setUniforms`
    // between binding and drawing), the input and the quad.
    template <class SetUniforms>
    void draw(greyfern::Device& device, const greyfern::Ref<greyfern::Framebuffer>& target,
              const greyfern::Ref<greyfern::SamplerSet>& input, SetUniforms&& setUniforms) {
        device.bindFramebuffer(target);
        device.bindProgram(engineProgram);
        setUniforms(*engineProgram);
        device.bindSamplerSet(input);
        drawQuad(device);
    }
    void drawQuad(greyfern::Device& device);
    // Blending off, every colour channel written.
    static void blendOff(greyfern::Device& device);
    // One over the width and the height of a framebuffer.
    static float texelWidth(const greyfern::Framebuffer& framebuffer) { return 1.0f / float(framebuffer.width); }
    static float texelHeight(const greyfern::Framebuffer& framebuffer) { return 1.0f / float(framebuffer.height); }

    greyfern::Ref<greyfern::Framebuffer> temporary;
    greyfern::Ref<greyfern::Framebuffer> output;
    greyfern::Ref<greyfern::VertexBuffer> quad;
    greyfern::Ref<greyfern::VertexArrayObject> vertexArray;
    greyfern::Ref<greyfern::Program> engineProgram;
};

}  // namespace selvara
