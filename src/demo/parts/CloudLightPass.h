#pragma once
// The Intro cloud's light on the surfaces around it, drawn tile by tile ("intro/cloud_light"): every
// frame the particles become lights on the CPU, each light is binned into the screen tiles its
// light can change, and each tile with lights becomes squares of up to 24 lights whose pixels add
// up those lights, blended over each other; a light whose sphere of visible light misses the part
// of the tile's frustum where its surfaces lie is left out of its squares, and a square covers only
// the quarters of the tile its lights reach. What each light adds is
// the value the 8-bit lit image would take from it on its own, rounded to a step, so the sum is the
// picture of one blended draw per light. The pixels inside a light's core square are left to the
// core draw ("intro/particle"), which adds light and core there in one.
//
// The light of particle i: at its view-space centre, reaching LightReach times its size, coloured
// by its index (index / 2048 in its record's TANGENT.z) at the cloud's intensity.
#include <cstdint>
#include <span>
#include <vector>

#include "effects/ParticleSystem.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Device.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/Texture.h"
#include "engine/gpu/VertexArrayObject.h"
#include "render/LightTileBins.h"
#include "render/SpritePass.h"

namespace selvara {

struct CloudLight {
    greyfern::Vector3 centre;  // view space
    float reach = 0.0f;
    greyfern::Vector3 colour;  // at the cloud's intensity
    float coreHalfSize = 0.0f;
    // Beyond this distance the light adds less than half an 8-bit step.
    float visible = 0.0f;
};

// Which tiles a light may show on: those whose axis a has centre . a >= least.
struct LightCone {
    greyfern::Vector3 centre;  // view space
    float least = 0.0f;
    bool everywhere = true;  // the eye inside the light's sphere, or no tile cones
};

class CloudLightPass {
public:
    static constexpr float LightReach = 16.0f;
    static constexpr float LightShare = 0.008f;
    static constexpr float Core = 2.2f;
    // Just under half of one 8-bit step: what rounds away when added to the lit image.
    static constexpr float HalfStep = 0.49f / 255.0f;
    // A tile's list is drawn in runs of this many list texels (four lights each). The geometry stage
    // of "intro/cloud_light" (which holds the same figure) keeps the tile's lights that can reach a
    // surface under it; each run takes its turn of as many of them and hands them to the pixels as
    // flat inputs, 24 to a square: a software renderer loads a texel per pixel, but a flat input once
    // per primitive. A square's 30 four-component inputs are within what every 3.3 driver passes,
    // and a run's two squares within what a geometry stage may emit.
    static constexpr int32_t TexelsPerRun = 12;

    // The light of one particle record seen through view.
    static CloudLight lightOf(const ParticleRecord& record, const greyfern::Matrix4& view, float intensity);
    // Where a light still adds half a step, as a fraction of its reach, at the cloud's intensity.
    static float visibleFraction(float intensity);
    // The light without its colour, given visibleFraction(intensity).
    static CloudLight placeOf(const ParticleRecord& record, const greyfern::Matrix4& view, float visibleFraction);
    // Whether the light adds anything at all: a positive intensity, in front of the eye.
    static bool shines(const CloudLight& light);
    // The pixels of a width x height target where the light may change the image: where its sphere
    // of visible light projects, at least its core's square; the whole target when the eye is inside
    // that sphere.
    static PixelRect coverage(const CloudLight& light, const greyfern::Matrix4& projection, int32_t width,
                              int32_t height);

    // Bins, tile cones and light storage for lightCount lights over a width x height target (init
    // does this).
    void resize(int32_t width, int32_t height, int32_t lightCount);
    // The cone from the eye around every tile of the bins, for a perspective projection looking down
    // -z; false (and no cones) for any other projection. The cones are kept while the projection
    // stays the same.
    bool aimTiles(const greyfern::Matrix4& projection);
    // The cone from the eye around the light's sphere of visible light and its core's square, as
    // the tiles it may meet: those whose cone, taken as wide as the widest tile's, meets it.
    LightCone coneOf(const CloudLight& light) const;
    // Whether the light may show on tile (x, y).
    bool reachesTile(const LightCone& light, int32_t tileX, int32_t tileY) const;

    // Storage for lightCount lights over a width x height target. False when the program is missing.
    bool init(const greyfern::Ref<greyfern::Program>& program, const greyfern::Ref<greyfern::Texture>& normalDepth,
              int32_t width, int32_t height, int32_t lightCount);
    // The first lightCount particles as lights, binned into `bins` (no GL: resize is enough).
    void bin(std::span<const ParticleRecord> particles, const greyfern::Matrix4& view,
             const greyfern::Matrix4& projection, float intensity);
    // The first lightCount particles as lights, binned and sent to the GPU.
    void prepare(std::span<const ParticleRecord> particles, const greyfern::Matrix4& view,
                 const greyfern::Matrix4& projection, float intensity);
    // Adds the lights to the bound target with the blending the caller set.
    void draw(greyfern::Device& device, const SpritePass::Frame& frame) const;

    LightTileBins bins;

private:
    greyfern::Ref<greyfern::Program> program;
    greyfern::Ref<greyfern::VertexBuffer> tileBuffer;
    greyfern::Ref<greyfern::VertexArrayObject> tileArray;
    greyfern::Ref<greyfern::BufferObject> listBuffer;
    greyfern::Ref<greyfern::BufferObject> lightBuffer;
    greyfern::Ref<greyfern::SamplerSet> samplers;
    ScreenUniforms uniforms;
    int32_t tileSizeLocation = -1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t lightCount = 0;
    // Per tile the unit axis of its cone from the eye, its x, y and z apart (a row's tiles are
    // tested side by side); the widest tile's half angle.
    std::vector<float> tileAxes[3];
    float tileCosHalf = 1.0f;
    float tileSinHalf = 0.0f;
    bool conesAimed = false;
    greyfern::Matrix4 aimedProjection;
    // One texel per light (view-space centre, 1 / reach^2), then the padding light.
    std::vector<float> lightTexels;
};

}  // namespace selvara
