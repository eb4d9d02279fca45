#pragma once
// Sweeps a superformula cross-section along a PipeFunctor's path into an indexed triangle mesh closed
// by a flat cap at each end. Settings are public and read by every build; one Pipe may build several
// meshes. Building happens at load time: it allocates the profile and the cap copies, and writes the
// geometry straight into mapped buffers sized before generation.
#include <cstdint>
#include <vector>

#include "effects/PipeFunctor.h"
#include "effects/TubeGeometry.h"
#include "engine/gpu/Mesh.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace selvara {

class Pipe : public greyfern::Object {
public:
    std::vector<ProfilePoint> profile;
    std::vector<GeneratedVertex> capScratch;
    float uRepeat = 1.0f;
    float vRepeat = 4.0f;
    float a = 1.0f, b = 1.0f, m = 1.0f, n1 = 1.0f, n2 = 1.0f, n3 = 1.0f;
    float scale = 1.0f;
    uint32_t sides = 8;
    uint32_t segmentsPerUnit = 4;

    void setRepeat(float u, float v);

    // A new mesh of the tube between t0 and t1 (t0 < t1, sides >= 3, segmentsPerUnit >= 1): static
    // buffers, 16-bit indices below 65536 indices, one GL_TRIANGLES range over all of them. Null when
    // fewer than 2 rings result or the driver cannot map the buffers.
    greyfern::Ref<greyfern::Mesh> build(PipeFunctor& path, float t0, float t1);

    // Number of rings between t0 and t1: the integer part of segmentsPerUnit * (t1 - t0), or 0 when
    // that is below 2 (no tube can be built).
    uint32_t ringCount(float t0, float t1) const;
    // Whether a tube of that many rings needs 32-bit indices.
    bool needsLongIndices(uint32_t rings) const { return tubeIndexCount(sides, rings) >= 65536; }

    // Writes the tube between t0 and t1 into caller memory: tubeVertexCount(sides, rings) vertices
    // and tubeIndexCount(sides, rings) indices. ringCount(t0, t1) must be at least 2.
    void generate(PipeFunctor& path, float t0, float t1, GeneratedVertex* vertices, uint16_t* indices);
    void generate(PipeFunctor& path, float t0, float t1, GeneratedVertex* vertices, uint32_t* indices);
    // The vertices alone.
    void generateVertices(PipeFunctor& path, float t0, float t1, GeneratedVertex* vertices);
};

}  // namespace selvara
