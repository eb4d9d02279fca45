#pragma once
// The show's last part (beats 562 to 614): a field of 16384 instanced hexagonal prisms rising and
// falling in waves, lit by the lights of its scene file and seen through that file's cameras, with
// 1280 glowing specks drawn as sprites into the lit image. The per-instance data of the prisms comes
// from "data/hexagons.hex" through the buffer texture "hexagon_data"; all motion of the prisms and
// the specks is the shaders', driven by the "time" uniforms, so nothing moves on the processor side
// after createScene. The composite's gamma follows an envelope of the data file and closes the show
// to black.
//
// The hexagon file must hold at least HexagonCount records. Every frame the prisms the camera can
// see are listed, nearest rows first, in "hexagon_order" (an InstanceList); only those are drawn.
// Each entry also says which of the prism's sides cannot show, standing inside a neighbour at least as
// high or turned away from the eye: the vertex stage drops them before set-up.
#include <array>
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "effects/ParticleSystem.h"
#include "engine/animation/Envelope.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/gpu/Texture.h"
#include "engine/gpu/VertexArrayObject.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/InstanceList.h"
#include "engine/scene/Model.h"
#include "engine/core/Ref.h"
#include "render/BlitEngine.h"
#include "demo/parts/PartScene.h"
#include "render/SpritePass.h"

namespace selvara {

class Hexagons : public PartScene {
public:
    Hexagons();
    ~Hexagons() override;

    void render(greyfern::Device& device, float beat, float frameTime) override;
    void renderAfterLights(greyfern::Device& device, const greyfern::Matrix4& view, float beat) override;
    greyfern::Ref<greyfern::Scene> createScene() override;

    static constexpr int32_t HexagonCount = 16384;
    // One record of the hexagon file: four float32, one RGBA32F texel.
    static constexpr int32_t HexagonRecordSize = 16;
    static constexpr int32_t ParticleCount = 1280;
    // Specks 0-255 hover low over the field, 256-767 a little higher, 768-1279 lie on the sky.
    static constexpr int32_t LowSpeckEnd = 256;
    static constexpr int32_t HighSpeckEnd = 768;

    // The records of the hexagon file in a buffer object behind an RGBA32F buffer texture, one texel
    // per record, all of the file's records uploaded. Null when the file cannot be opened, holds
    // fewer than minimumCount records (zero always fails) or ends before its count says; the size is
    // checked before anything is allocated.
    // When records is given it receives the file's records as read.
    static greyfern::Ref<greyfern::TextureBuffer> readHexagonData(const std::string& path,
                                                                  uint32_t minimumCount = HexagonCount,
                                                                  std::vector<char>* records = nullptr);
    // The records of a hexagon file's stream, count * HexagonRecordSize bytes, under the same checks;
    // false (records empty, and what is wrong in problem when given) where readHexagonData gives null
    // for the file. Needs no GL.
    static bool readHexagonRecords(std::istream& in, uint32_t minimumCount, std::vector<char>& records,
                                   std::string* problem = nullptr);
    // The speck records from a fresh generator (state 1) running on through the three groups.
    static void fillParticles(std::span<ParticleRecord> particles);
    // The "time" uniforms of the two programs at a beat.
    static float hexagonTime(float beat) { return beat; }
    static float particleTime(float beat) { return beat * 2.0f; }
    // The order for a view, nearest first along the view direction, in which the field's records are
    // listed: x = 1 walks column after column instead of row after row, y = 1 walks x downwards, z = 1
    // walks z downwards (the records are a FieldSize x FieldSize grid, x along a row, z from row to row).
    static greyfern::Vector3 fieldWalk(const greyfern::Matrix4& view);
    static constexpr int32_t FieldSize = 128;

    // A sphere, in the prism mesh's own space, holding a prism at every height its wave gives it.
    struct PrismBound {
        greyfern::Vector3 centre;
        float radius = 0.0f;
    };
    // The bounds of the first `count` records of a hexagon file (four floats each: x, hill, z, phase).
    static void prismBounds(std::span<const float> records, std::span<PrismBound> bounds);

    // A prism's sides are numbered k = 0..5 by their outward normals, at 30 + 60 k degrees from +x
    // towards +z in the mesh's (x, z) plane (the order of the prism mesh, corners on +-x). In a
    // close-packed field the prism across side k stands 2 x 0.8660254 away in that direction, and the
    // two share that side's plane and edge.
    static constexpr int32_t PrismSides = 6;
    // The record standing across each side, or -1 where none does.
    using SideNeighbours = std::array<int32_t, PrismSides>;
    // The neighbours of the first `out.size()` records (four floats each), found by position.
    static void prismNeighbours(std::span<const float> records, std::span<SideNeighbours> out);
    // What a prism's height at a given "time" is made of (hexagons.vs): the height at rest and the
    // sine and cosine of its phase.
    struct PrismWave {
        float rest = 0.0f;
        double sinPhase = 0.0;
        double cosPhase = 0.0;
    };
    static void prismWaves(std::span<const float> records, std::span<PrismWave> out);
    // The height of each prism at a "time", as hexagons.vs makes it (to within a few 1e-5).
    static void prismHeights(std::span<const PrismWave> waves, float time, std::span<float> heights);
    // A listed entry is record | sides << SideMaskShift, `sides` holding bit k for each side k that
    // stands inside the neighbour across it or turns away from the eye.
    static constexpr int32_t SideMaskShift = 14;
    static_assert(HexagonCount <= 1 << SideMaskShift);
    // A side counts as inside its neighbour only when the neighbour is higher by this much, more than
    // the heights computed here and by the vertex stage can differ.
    static constexpr float CoverMargin = 2e-3f;
    // Prisms whose bound comes nearer the eye than this (world units) keep the sides their neighbours
    // cover: the near plane may cut into a neighbour and open it.
    static constexpr float CoverNearDistance = 8.0f;
    // What the listing needs to mark the covered sides: the prisms' heights and neighbours, and the
    // eye in the mesh's space with the world length of one mesh unit along each of its axes.
    struct SideCover {
        std::span<const float> heights;
        std::span<const SideNeighbours> neighbours;
        greyfern::Vector3 eye;
        greyfern::Vector3 axisScale{1.0f, 1.0f, 1.0f};
    };
    // Clears `list`, then lists in walk order the records whose bounds meet the frustum; with `cover`
    // each entry carries the sides that cannot show.
    static void listVisiblePrisms(std::span<const PrismBound> bounds, const greyfern::Frustum& frustum,
                                  const greyfern::Vector3& walk, greyfern::InstanceList& list,
                                  const SideCover* cover = nullptr);

    greyfern::Ref<ParticleSystem> particleSystem;
    greyfern::Ref<greyfern::Program> particleProgram;
    // The specks: "hexagons/particle" over the particle buffer.
    SpritePass particlePass;
    // "hexagons/hexagons", resolved once so that render looks nothing up.
    greyfern::Ref<greyfern::Program> hexagonProgram;
    // The prisms' draw (its instance count follows the list) and what it draws.
    greyfern::Ref<greyfern::InstancedSubModel> prisms;
    std::vector<PrismBound> bounds;
    std::vector<SideNeighbours> neighbours;
    std::vector<PrismWave> waves;
    // This frame's prism heights (filled by render, sized at load).
    std::vector<float> heights;
    greyfern::InstanceList visiblePrisms;
    // Whether the list marks the sides that cannot show (on in the show; off draws every side).
    bool dropHiddenSides = true;

    // The placement file createScene reads; beside the executable unless a caller points it elsewhere.
    std::string hexagonFile;
};

}  // namespace selvara
