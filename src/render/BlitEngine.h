#pragma once
// The last stage of every frame. It runs the screen-space effects a part has switched on (depth of
// field or motion blur; one of glow, light streaks or radial blur; ambient occlusion) and draws one
// full-screen quad into the back buffer with the composite program for exactly that combination,
// which grades the lit image with a colour look-up table and adds distortion, film noise and gamma;
// then, unless switched off, the antialiasing of the finished picture.
//
// A part owns one: in createScene it calls init (back-buffer size, look-up texture name) and read
// (its data file's settings block); each frame, after DeferredScene::render, it sets `time` and any
// animated setting and calls render. init needs the shared programs, textures and framebuffers
// registered; render allocates nothing. The settings below are public: parts write them directly.
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "render/AntialiasingEngine.h"
#include "render/EffectSwitches.h"
#include "render/MultiPassEngine.h"

namespace selvara {

class BlurEngine;
class GlowEngine;
class LightStreaksEngine;
class SSAOEngine;
class MotionBlurEngine;
class RadialBlurEngine;

class BlitEngine : public greyfern::Object {
public:
    // Effect slots of `enabled` and `passes`.
    enum Effect : int32_t {
        Blur = 0,             // switch unused; its pass count is the depth-of-field blur's iterations
        Glow = 1,
        LightStreaks = 2,
        AmbientOcclusion = 3,
        DepthOfField = 4,
        MotionBlur = 5,       // replaces the depth-of-field blur while depth of field is on
        RadialBlur = 6,
        EffectCount = 7,
    };
    // Engine records, in settings-block order.
    enum Record : int32_t {
        DepthOfFieldBlurRecord = 0,
        GlowRecord = 1,
        LightStreaksRecord = 2,
        AmbientOcclusionRecord = 3,
        MotionBlurRecord = 4,
        RadialBlurRecord = 5,
        RecordCount = 6,
    };
    static constexpr int32_t VariantCount = 8;
    // Bytes of the settings block in a part's data file, engine blocks included.
    static constexpr int32_t SettingsBlockSize = 259;

    struct EngineRecord {
        greyfern::Ref<MultiPassEngine> engine;
        SamplerSetList inputs;
    };

    BlitEngine() = default;
    BlitEngine(const BlitEngine&) = delete;
    BlitEngine& operator=(const BlitEngine&) = delete;
    ~BlitEngine() override;

    // width and height (>= 1) are the back buffer's. False when a composite or engine program, a
    // texture or a framebuffer of the shared tables is missing, or an engine fails to initialise.
    bool init(int32_t width, int32_t height, std::string_view lutTextureName);
    // The settings block, then each engine's block. False when the stream ends early: everything read
    // up to there is kept, the rest keeps its value. Needs init first.
    bool read(std::istream& in);
    // The same block, as read expects it.
    bool write(std::ostream& out) const;
    void setEnabled(int32_t slot, bool on);
    // variant from enabled: occlusion 1 + glow family 2 + depth of field 4.
    void updateVariant();
    // near and far as cameraRange holds them: (near, far, far - near, -(near * far)).
    void setCameraRange(float nearDistance, float farDistance);
    void render(greyfern::Device& device);

    // The engines, for the parameters parts animate (radial-blur origin, motion-blur matrices).
    BlurEngine& depthOfFieldBlur() const;
    GlowEngine& glow() const;
    LightStreaksEngine& lightStreaks() const;
    SSAOEngine& ambientOcclusion() const;
    MotionBlurEngine& motionBlur() const;
    RadialBlurEngine& radialBlur() const;

    // Whether the composites' shared quad exists right now.
    static bool sharedQuadExists();

    greyfern::Ref<greyfern::VertexBuffer> quad;
    greyfern::Ref<greyfern::Program> variantPrograms[VariantCount];
    greyfern::Ref<greyfern::SamplerSet> variantSamplers[VariantCount];
    int32_t variant = 0;
    EngineRecord engines[RecordCount];
    bool enabled[EffectCount] = {};
    int32_t passes[EffectCount] = {4, 1, 1, 1, 1, 1, 1};
    float lutFade = 0.0f;
    float cameraRange[4] = {1.0f, 1024.0f, 1023.0f, -1024.0f};
    // (focus distance, half-width of the sharp zone, distance of full blur, [2] - [1] set by render).
    float dofParams[4] = {1.0f, 1.0f, 2.0f, 1.0f};
    // (strength, tile scale, scroll); the fourth is kept but unused.
    float distortParams[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // (gamma, gain).
    float gammaParams[2] = {1.0f, 1.0f};
    float noiseSpeed = 0.0f;
    // The current beat; parts set it every frame.
    float time = 0.0f;
    float noiseAmount = 0.0f;
    // Grain off draws no film noise whatever noiseAmount says. With antialiasing on (set before init)
    // the composite draws into the antialiasing engine's picture, which smooths it into the back
    // buffer and adds the grain after the smoothing.
    EffectSwitches effects;
    greyfern::Ref<AntialiasingEngine> antialiasing;
    int32_t width = 0;
    int32_t height = 0;

private:
    void releaseAll();
    void run(greyfern::Device& device, Record record, int32_t passCount);
};

}  // namespace selvara
