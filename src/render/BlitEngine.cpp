/*
 * Turns the lit image into the frame shown: the switched-on effect engines draw their images
 * first, then one composite program samples them and draws the result. init looks up the programs
 * and sampler sets of all the variants and builds all the engines from the tables below, so render
 * just picks among them. init must succeed before read, write or render. variant has to agree with
 * enabled, so code that writes enabled directly must call updateVariant afterwards.
 */
#include "render/BlitEngine.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <span>

#include "engine/resources/Registry.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "engine/core/Assert.h"
#include "render/AntialiasingEngine.h"
#include "render/BlurEngine.h"
#include "render/GlowEngine.h"
#include "render/GradientNoise.h"
#include "render/LightStreaksEngine.h"
#include "render/LittleEndian.h"
#include "render/MotionBlurEngine.h"
#include "render/PassProfiler.h"
#include "render/RadialBlurEngine.h"
#include "render/SSAOEngine.h"
#include "render/UnitQuad.h"
#include "render/Uniforms.h"

namespace selvara {

using namespace greyfern;

namespace {

// The profiler's name for the pass of each engine record.
const RenderPass recordPasses[BlitEngine::RecordCount] = {
    RenderPass::DepthOfFieldBlur, RenderPass::Glow,       RenderPass::LightStreaks,
    RenderPass::AmbientOcclusion, RenderPass::MotionBlur, RenderPass::RadialBlur,
};

// The composites' quad; each initialised composite is one holder.
SharedUnitQuad sharedQuad;

// Indexed by variant, so the order is fixed by the sum in updateVariant: occlusion with depth of
// field is 1 + 4 = 5, "post/blit_dof_ssao".
const char* const variantProgramNames[BlitEngine::VariantCount] = {
    "post/blit",     "post/blit_ssao",     "post/blit_glow",     "post/blit_glow_ssao",
    "post/blit_dof", "post/blit_dof_ssao", "post/blit_dof_glow", "post/blit_dof_glow_ssao",
};

struct Binding {
    const char* texture;  // null: the look-up texture named at init
    const char* sampler;
};

// One list serves all the composite programs, as rows whose sampler a program does not declare
// drop out. buildSamplerSet takes at most 16 rows.
const Binding compositeBindings[] = {
    {"diffuse_specular", "diffuse_specular"}, {"normal_depth", "normal_depth"},
    {"light_accumulation", "color_buffer"},   {"backbuffer_depth", "depth_buffer"},
    {"blur_color", "glow_buffer"},            {"dof_color", "dof_buffer"},
    {"ssao_buffer", "ssao_buffer"},           {nullptr, "color_lut"},
    {"noise.png", "distort_lut"},             {"noise.png", "noise_lut"},
};

// What each engine reads: entry 0 the source, entry 1 the temporary image, entry 2 the output image.
struct Entry {
    Binding bindings[2];
    // How many of the two bindings are in use; an unfilled one has a null texture, which
    // buildSamplerSet would take for the look-up texture.
    int32_t count;
};

const Entry blurSource = {{{"light_accumulation", "tex"}}, 1};
const Entry blurTemporary = {{{"blur_temp_color", "tex"}}, 1};
const Entry dofOutput = {{{"dof_color", "tex"}}, 1};
const Entry glowOutput = {{{"blur_color", "tex"}}, 1};
const Entry motionSource = {{{"light_accumulation", "color_buffer"}, {"backbuffer_depth", "depth_buffer"}}, 2};
const Entry depthSource = {{{"backbuffer_depth", "depth_buffer"}}, 1};

// Framebuffers are shared between engines: the three that output to "blur" exclude one another in
// render, as do the two that output to "dof". The composite does not read "blur_temp", so the
// engines can take turns on it. A row with fewer than three inputs leaves the rest null, which
// ends the loop in init.
struct EngineSetup {
    BlitEngine::Record record;
    const char* program;
    const char* temporary;
    const char* output;
    const Entry* inputs[3];
};

// In the order the engines are built.
const EngineSetup engineSetups[] = {
    {BlitEngine::DepthOfFieldBlurRecord, "post/blur", "blur_temp", "dof", {&blurSource, &blurTemporary, &dofOutput}},
    {BlitEngine::MotionBlurRecord, "post/motion_blur", "blur_temp", "dof", {&motionSource}},
    {BlitEngine::RadialBlurRecord, "post/radial_blur", "blur_temp", "blur", {&blurSource, &blurTemporary, &glowOutput}},
    {BlitEngine::GlowRecord, "post/glow", "blur_temp", "blur", {&blurSource, &blurTemporary, &glowOutput}},
    {BlitEngine::LightStreaksRecord, "post/lightstreaks", "blur_temp", "blur", {&blurSource, &blurTemporary, &glowOutput}},
    {BlitEngine::AmbientOcclusionRecord, "post/ssao", "ssao_buffer", "ssao_buffer", {&depthSource}},
};

// The class made for a record must stay the one its accessor at the end of the file casts to, as
// those are static casts with no check of the type.
Ref<MultiPassEngine> makeEngine(BlitEngine::Record record, const Ref<Program>& program) {
    switch (record) {
        case BlitEngine::DepthOfFieldBlurRecord: return Ref<MultiPassEngine>(new BlurEngine(program));
        case BlitEngine::GlowRecord: return Ref<MultiPassEngine>(new GlowEngine(program));
        case BlitEngine::LightStreaksRecord: return Ref<MultiPassEngine>(new LightStreaksEngine(program));
        case BlitEngine::AmbientOcclusionRecord: return Ref<MultiPassEngine>(new SSAOEngine(program));
        case BlitEngine::MotionBlurRecord: return Ref<MultiPassEngine>(new MotionBlurEngine(program));
        case BlitEngine::RadialBlurRecord: return Ref<MultiPassEngine>(new RadialBlurEngine(program));
        default: break;
    }
    GF_ASSERT(!"unknown engine record");
    return nullptr;
}

// A sampler set binding each texture to the unit the program gave the sampler; samplers the program
// does not declare are left out. Null when a texture is not registered.
Ref<SamplerSet> buildSamplerSet(const Program& program, std::span<const Binding> bindings,
                                std::string_view lutTextureName) {
    // NamedTexture gets a plain pointer, so this copy supplies the terminating zero a string_view
    // may lack, and it has to live until the call below returns.
    const std::string lut(lutTextureName);
    NamedTexture named[16];
    GF_ASSERT(bindings.size() <= std::size(named));
    for (size_t i = 0; i < bindings.size(); ++i)
        named[i] = {bindings[i].texture ? bindings[i].texture : lut.c_str(), bindings[i].sampler};
    return samplerSetFromRegistry(program, {named, bindings.size()}, MissingTexture::Fail);
}

}  // namespace

BlitEngine::~BlitEngine() { releaseAll(); }

bool BlitEngine::sharedQuadExists() { return sharedQuad.exists(); }

bool BlitEngine::init(int32_t backBufferWidth, int32_t backBufferHeight, std::string_view lutTextureName) {
    GF_ASSERT(backBufferWidth >= 1 && backBufferHeight >= 1);
    // Lets init be called again: without it new inputs would be appended to the old ones and a
    // second hold taken on the shared quad.
    releaseAll();
    width = backBufferWidth;
    height = backBufferHeight;
    for (int32_t i = 0; i < VariantCount; ++i) {
        variantPrograms[i] = ProgramRegistry::get(variantProgramNames[i]);
        if (!variantPrograms[i]) return false;
        variantSamplers[i] = buildSamplerSet(*variantPrograms[i], compositeBindings, lutTextureName);
        if (!variantSamplers[i]) return false;
    }
    for (const EngineSetup& setup : engineSetups) {
        const Ref<Program>& program = ProgramRegistry::get(setup.program);
        if (!program) return false;
        // Filed by record, not by build order, so that read and write can walk the array in
        // settings-block order.
        EngineRecord& record = engines[setup.record];
        for (const Entry* entry : setup.inputs) {
            if (!entry) break;
            Ref<SamplerSet> set = buildSamplerSet(*program, {entry->bindings, size_t(entry->count)}, lutTextureName);
            if (!set) return false;
            record.inputs.push_back(set);
        }
        record.engine = makeEngine(setup.record, program);
        if (!record.engine->init(FramebufferRegistry::get(setup.temporary), FramebufferRegistry::get(setup.output))) {
            return false;
        }
    }
    // The switch counts at this moment: render tests the antialiasing pointer, so a later change
    // takes effect at the next init. The grain switch, in contrast, is looked up each frame.
    if (effects.on(selvara::Effect::Antialiasing)) {
        antialiasing = new AntialiasingEngine;
        if (!antialiasing->init(width, height)) return false;
    }
    // Taken last, so a failed init has no hold on the shared quad, and render then stops at its
    // assert.
    quad = sharedQuad.acquire();
    return true;
}

void BlitEngine::releaseAll() {
    antialiasing.reset();
    for (Ref<Program>& program : variantPrograms) program.reset();
    for (Ref<SamplerSet>& set : variantSamplers) set.reset();
    for (EngineRecord& record : engines) {
        if (record.engine) record.engine->release();
        record.engine.reset();
        record.inputs.clear();
    }
    // A non-null quad stands for one hold on sharedQuad. Testing it keeps the holds balanced when
    // releaseAll runs twice or after an init that failed.
    if (!quad) return;
    quad.reset();
    sharedQuad.release();
}

bool BlitEngine::read(std::istream& in) {
    for (const EngineRecord& record : engines) GF_ASSERT(record.engine);
    int32_t unused = 0;
    readInt32(in, unused);
    readFloat(in, lutFade);
    readFloats(in, distortParams, 4);
    readFloats(in, dofParams, 4);
    readFloats(in, gammaParams, 2);
    readFloat(in, noiseSpeed);
    readFloat(in, time);
    readFloat(in, noiseAmount);
    for (bool& on : enabled) {
        char byte;
        if (in.get(byte)) on = byte != 0;
    }
    for (int32_t& count : passes) readInt32(in, count);
    bool complete = !in.fail();
    for (const EngineRecord& record : engines) {
        // The first engine that fails stops the rest, since the stream can no longer be relied on
        // to stand at the start of the next block.
        if (complete && !record.engine->read(in)) complete = false;
    }
    // Also runs after a short read, because some flags may have changed by then and variant must
    // agree with them.
    updateVariant();
    return complete;
}

// The part before the engines takes 4 + 4 + 16 + 16 + 8 + 12 + 7 + 28 = 95 bytes, with four-byte
// numbers and one-byte flags. A field added here has to be added at the same place in read and
// counted in SettingsBlockSize.
bool BlitEngine::write(std::ostream& out) const {
    for (const EngineRecord& record : engines) GF_ASSERT(record.engine);
    writeInt32(out, 0);
    writeFloat(out, lutFade);
    writeFloats(out, distortParams, 4);
    writeFloats(out, dofParams, 4);
    writeFloats(out, gammaParams, 2);
    writeFloat(out, noiseSpeed);
    writeFloat(out, time);
    writeFloat(out, noiseAmount);
    for (bool on : enabled) out.put(on ? 1 : 0);
    for (int32_t count : passes) writeInt32(out, count);
    for (const EngineRecord& record : engines) record.engine->write(out);
    return !out.fail();
}

void BlitEngine::setEnabled(int32_t slot, bool on) {
    GF_ASSERT(slot >= 0 && slot < EffectCount);
    enabled[slot] = on;
    updateVariant();
}

void BlitEngine::updateVariant() {
    // The glow family shares one bit because its engines fill the same image for the composite.
    // Occlusion with radial blur gives 1 + 2 = 3, "post/blit_glow_ssao".
    variant = (enabled[AmbientOcclusion] ? 1 : 0) +
              (enabled[Glow] || enabled[LightStreaks] || enabled[RadialBlur] ? 2 : 0) +
              (enabled[DepthOfField] ? 4 : 0);
}

// For a standard perspective depth d in 0..1, [3] / (d * [2] - [1]) gives the distance back: with
// 1 and 1024, d = 0 gives -1024 / -1024 = 1 and d = 1 gives -1024 / (1023 - 1024) = 1024. render
// asserts that far exceeds near when occlusion is on.
void BlitEngine::setCameraRange(float nearDistance, float farDistance) {
    cameraRange[0] = nearDistance;
    cameraRange[1] = farDistance;
    cameraRange[2] = farDistance - nearDistance;
    cameraRange[3] = -(nearDistance * farDistance);
}

void BlitEngine::run(Device& device, Record record, int32_t passCount) {
    PassScope timed(recordPasses[record]);
    // A data file may hold 0 passes for an effect it switches on; every engine needs at least one.
    engines[record].engine->apply(device, engines[record].inputs, std::max(passCount, 1));
}

void BlitEngine::render(Device& device) {
    GF_ASSERT(quad);
    // Motion blur is looked at inside this test, so switching it on with depth of field off draws
    // nothing.
    if (enabled[DepthOfField]) {
        if (enabled[MotionBlur]) {
            run(device, MotionBlurRecord, 1);
        } else {
            run(device, DepthOfFieldBlurRecord, passes[Blur]);
        }
    }
    // One image serves all three, so the first switched on in this order wins: with glow and
    // radial blur both on, glow alone runs.
    if (enabled[Glow]) {
        run(device, GlowRecord, passes[Glow]);
    } else if (enabled[LightStreaks]) {
        run(device, LightStreaksRecord, passes[LightStreaks]);
    } else if (enabled[RadialBlur]) {
        run(device, RadialBlurRecord, passes[RadialBlur]);
    }
    if (enabled[AmbientOcclusion]) {
        GF_ASSERT(cameraRange[1] > cameraRange[0]);
        // The occlusion engine keeps its own near and far; copying them before the run makes a
        // change of cameraRange count in the same frame.
        SSAOEngine& occlusion = ambientOcclusion();
        occlusion.near = cameraRange[0];
        occlusion.far = cameraRange[1];
        run(device, AmbientOcclusionRecord, 1);
    }

    const float t = time * noiseSpeed;
    const float noise[3] = {noise1(t), noise1(t + 0.1f), effects.on(selvara::Effect::Grain) ? noiseAmount : 0.0f};
    const float invViewport[2] = {float(width) / 256.0f / float(width), float(height) / 256.0f / float(height)};
    {
        PassScope timed(RenderPass::Composite);
        if (antialiasing) {
            // The picture is not cleared between frames: it is written whole, with blending off.
            static const BlendState off;
            device.applyBlendState(off);
            device.bindFramebuffer(antialiasing->picture());
        } else {
            device.bindDefaultFramebuffer(width, height);
        }
        const Ref<Program>& program = variantPrograms[variant];
        device.bindProgram(program);
        setUniform(*program, "lut_fade", lutFade);
        setUniform(*program, "distortParams", distortParams[0], distortParams[1], distortParams[2]);
        setUniform(*program, "gammaParams", gammaParams[0], gammaParams[1]);
        // With antialiasing the grain comes after the smoothing.
        setUniform(*program, "noiseParams", noise[0], noise[1], antialiasing ? 0.0f : noise[2]);
        setUniform(*program, "invViewport", invViewport[0], invViewport[1]);
        setUniform(*program, "resampleBetweenTexels", antialiasing ? 1.0f : 0.0f);
        if (enabled[DepthOfField]) {
            setUniform4(*program, "CameraRange", cameraRange);
            // Derived again each frame because parts write the other values directly: a sharp zone
            // of 1 and full blur at 2 give 2 - 1 = 1.
            dofParams[3] = dofParams[2] - dofParams[1];
            setUniform4(*program, "DOFParams", dofParams);
        }
        device.bindSamplerSet(variantSamplers[variant]);
        device.bindVertexBuffer(quad);
        drawUnitQuad();
    }
    if (antialiasing) {
        PassScope timed(RenderPass::Antialiasing);
        antialiasing->apply(device, quad, noise, invViewport);
    }
}

// The reference lasts until the engines are released, which a further init does too, so fetch it
// again after that.
BlurEngine& BlitEngine::depthOfFieldBlur() const {
    GF_ASSERT(engines[DepthOfFieldBlurRecord].engine);
    return static_cast<BlurEngine&>(*engines[DepthOfFieldBlurRecord].engine);
}

GlowEngine& BlitEngine::glow() const {
    GF_ASSERT(engines[GlowRecord].engine);
    return static_cast<GlowEngine&>(*engines[GlowRecord].engine);
}

LightStreaksEngine& BlitEngine::lightStreaks() const {
    GF_ASSERT(engines[LightStreaksRecord].engine);
    return static_cast<LightStreaksEngine&>(*engines[LightStreaksRecord].engine);
}

SSAOEngine& BlitEngine::ambientOcclusion() const {
    GF_ASSERT(engines[AmbientOcclusionRecord].engine);
    return static_cast<SSAOEngine&>(*engines[AmbientOcclusionRecord].engine);
}

MotionBlurEngine& BlitEngine::motionBlur() const {
    GF_ASSERT(engines[MotionBlurRecord].engine);
    return static_cast<MotionBlurEngine&>(*engines[MotionBlurRecord].engine);
}

RadialBlurEngine& BlitEngine::radialBlur() const {
    GF_ASSERT(engines[RadialBlurRecord].engine);
    return static_cast<RadialBlurEngine&>(*engines[RadialBlurRecord].engine);
}

}  // namespace selvara
