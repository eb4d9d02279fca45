#pragma once
// Point sprites drawn into the lit image after the lights: a particle buffer expanded by its program's
// geometry stage into camera-facing quads that test themselves against "normal_depth". One pass is one
// program, its textures, the particle buffer bound for it and a count; the per-frame uniforms every
// sprite program shares ("viewport", "projCoeffs", "XAxis", "YAxis", "time" and one named value of
// the part's own) are looked up once at init, so a draw allocates nothing and searches nothing.
// The caller sets the blending it wants before draw.
#include <cstdint>

#include "engine/core/Matrix4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/VertexArrayObject.h"

namespace selvara {

// Locations of the uniforms every screen-space pass of the deferred scene sets; -1 where a program
// does not declare one.
struct ScreenUniforms {
    int32_t viewport = -1;
    int32_t projCoeffs = -1;
    int32_t xAxis = -1;
    int32_t yAxis = -1;
    int32_t time = -1;
    int32_t value = -1;

    // valueName may be null.
    void resolve(const greyfern::Program& program, const char* valueName = nullptr);
};

// The location of a plain uniform the program declares, -1 otherwise.
int32_t uniformLocation(const greyfern::Program& program, const char* name);

class SpritePass {
public:
    // Binds the buffer for the program and resolves the uniforms; valueName is the part's own float
    // ("intensity", "global_radius"), or null. False when the program or buffer is missing.
    bool init(const greyfern::Ref<greyfern::Program>& program, const greyfern::Ref<greyfern::VertexBuffer>& particles,
              const greyfern::Ref<greyfern::SamplerSet>& samplers, int32_t count, const char* valueName = nullptr);

    struct Frame {
        const greyfern::Matrix4* view = nullptr;
        const float* invViewport = nullptr;  // two floats
        const float* projCoeffs = nullptr;   // five floats
        greyfern::Vector3 xAxis{1.0f, 0.0f, 0.0f};
        greyfern::Vector3 yAxis{0.0f, 1.0f, 0.0f};
        float time = 0.0f;
        float value = 0.0f;
    };

    // GL_POINTS over the first `count` records (or `drawCount` when not negative), then unbinds the
    // vertex array.
    void draw(greyfern::Device& device, const Frame& frame, int32_t drawCount = -1) const;

    greyfern::Ref<greyfern::Program> program;
    greyfern::Ref<greyfern::SamplerSet> samplers;
    greyfern::Ref<greyfern::VertexArrayObject> vertexArray;
    int32_t count = 0;
    ScreenUniforms uniforms;
};

}  // namespace selvara
