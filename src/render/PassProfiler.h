#pragma once
// Where a frame's time goes. The deferred scene and the composite mark the start and end of each of
// their passes here; nothing listens unless a measuring tool installs a profiler, so in the show the
// cost of a mark is one test of a null pointer. A profiler sees the passes in the order the frame
// runs them, never nested.
#include <cstdint>

namespace selvara {

enum class RenderPass : int32_t {
    Geometry,
    // One pass per light type, in the deferred scene's type order (LightType 0 to 7).
    LightType0,
    LightType1,
    LightType2,
    LightType3,
    LightType4,
    LightType5,
    LightType6,
    LightType7,
    LightParticles,
    AfterLights,
    DepthOfFieldBlur,
    MotionBlur,
    RadialBlur,
    Glow,
    LightStreaks,
    AmbientOcclusion,
    Composite,
    Antialiasing,
    Count
};

class PassProfiler {
public:
    virtual ~PassProfiler() = default;
    virtual void begin(RenderPass pass) = 0;
    virtual void end(RenderPass pass) = 0;

    // The installed profiler, or null (the show's case).
    static PassProfiler* active;
};

// Brackets one pass for the installed profiler, if any.
class PassScope {
public:
    explicit PassScope(RenderPass pass) : pass(pass) {
        if (PassProfiler::active) PassProfiler::active->begin(pass);
    }
    ~PassScope() {
        if (PassProfiler::active) PassProfiler::active->end(pass);
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    RenderPass pass;
};

}  // namespace selvara
