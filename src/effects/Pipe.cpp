/*
 * Turns a path and a cross-section into a closed tube mesh. The ring count follows from the
 * parameter range and sets the buffer sizes, the vertices and the indices alike, so all three must
 * use the same t0, t1, sides and segmentsPerUnit. build sizes and maps the buffers, then lets
 * generate fill them; generate can also write into a caller's memory.
 */
#include "effects/Pipe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/GeneratedVertex.h"
#include "engine/core/Assert.h"

namespace selvara {

using greyfern::BufferUsage;
using greyfern::IndexBuffer;
using greyfern::Mesh;
using greyfern::MeshRange;
using greyfern::Ref;
using greyfern::Vector3;
using greyfern::VertexBuffer;

void Pipe::setRepeat(float u, float v) {
    // Zero and negative repeats become 0.0001, so the texture steps stay positive.
    uRepeat = std::max(u, 0.0001f);
    vRepeat = std::max(v, 0.0001f);
}

uint32_t Pipe::ringCount(float t0, float t1) const {
    // With 4 segments per unit, a range of 2.6 gives 10.4 and so 10 rings; a range of 0.4 gives 1,
    // which is refused below.
    float rings = std::floor(static_cast<float>(segmentsPerUnit) * (t1 - t0));
    // Also refuses t1 <= t0 and a NaN range.
    if (!(rings >= 2.0f)) return 0;
    return static_cast<uint32_t>(rings);
}

void Pipe::generateVertices(PipeFunctor& path, float t0, float t1, GeneratedVertex* vertices) {
    uint32_t d = ringCount(t0, t1);
    GF_ASSERT(d >= 2 && sides >= 3);
    float dt = (t1 - t0) / static_cast<float>(d);
    Superformula shape{a, b, m, n1, n2, n3};
    buildOpenProfile(shape, scale, sides, profile);
    capScratch.resize(2 * sides);

    float radius = 0.0f;
    Vector3 p0 = path.evaluate(t0, radius);
    // Two points are needed before the first ring because the frame takes its starting direction
    // from them.
    Vector3 p1 = path.evaluate(t0 + dt, radius);
    TubeFrame frame;
    frame.start(p0, p1);

    float uStep = uRepeat / static_cast<float>(sides - 1);
    // Dividing by one less than the count makes the last ring land exactly on vRepeat: 8 rings and
    // a repeat of 4 give steps of 4/7, and ring 7 gets 4. The same holds for u around a ring.
    float vStep = vRepeat / static_cast<float>(d - 1);
    Vector3 firstTangent, lastTangent;
    GeneratedVertex* out = vertices;
    for (uint32_t i = 0; i < d; ++i, out += sides) {
        Vector3 centre = path.evaluate(t0 + dt * static_cast<float>(i), radius);
        float v = static_cast<float>(i) * vStep;
        // The cap rings are kept aside because the output may be a write-only mapping.
        bool first = i == 0, last = i == d - 1;
        if (first || last) {
            // The first ring fills the front half of the scratch and the last ring the back half.
            // With at least two rings these are different rings, so both halves are filled.
            GeneratedVertex* kept = capScratch.data() + (first ? 0 : sides);
            frame.writeRing(centre, radius, profile.data(), sides, uStep, v, kept);
            std::memcpy(static_cast<void*>(out), kept, sides * sizeof(GeneratedVertex));
            (first ? firstTangent : lastTangent) = frame.tangent();
        } else {
            frame.writeRing(centre, radius, profile.data(), sides, uStep, v, out);
        }
    }
    // By now out has moved past all d * sides ring vertices, so the caps follow them directly.
    writeTubeCaps(capScratch.data(), firstTangent, capScratch.data() + sides, lastTangent, sides, out);
}

void Pipe::generate(PipeFunctor& path, float t0, float t1, GeneratedVertex* vertices, uint16_t* indices) {
    generateVertices(path, t0, t1, vertices);
    writeTubeIndices(sides, ringCount(t0, t1), indices);
}

void Pipe::generate(PipeFunctor& path, float t0, float t1, GeneratedVertex* vertices, uint32_t* indices) {
    generateVertices(path, t0, t1, vertices);
    writeTubeIndices(sides, ringCount(t0, t1), indices);
}

Ref<Mesh> Pipe::build(PipeFunctor& path, float t0, float t1) {
    uint32_t rings = ringCount(t0, t1);
    if (rings < 2) return {};
    uint32_t vertexCount = tubeVertexCount(sides, rings);
    uint32_t indexCount = tubeIndexCount(sides, rings);
    // The limit is on the number of indices, not of vertices, so long indices are chosen earlier
    // than the vertex numbers alone would require.
    bool longIndices = needsLongIndices(rings);
    Ref<VertexBuffer> vertices = createGeneratedVertexBuffer(vertexCount, BufferUsage::StaticDraw);
    Ref<IndexBuffer> indices = createIndexBuffer(indexCount, longIndices ? 4 : 2, BufferUsage::StaticDraw);

    auto* vertexData = static_cast<GeneratedVertex*>(vertices->map());
    void* indexData = indices->map();
    if (vertexData && indexData) {
        if (longIndices)
            generate(path, t0, t1, vertexData, static_cast<uint32_t*>(indexData));
        else
            generate(path, t0, t1, vertexData, static_cast<uint16_t*>(indexData));
    }
    // Each buffer is unmapped by its own pointer, so one that did map is released even when the
    // other failed.
    if (indexData) indices->unmap();
    if (vertexData) vertices->unmap();
    if (!vertexData || !indexData) return {};

    Ref<Mesh> mesh(new Mesh());
    mesh->setVertexBuffer(vertices);
    mesh->setIndexBuffer(indices);
    mesh->setRanges({MeshRange{0, 0, int32_t(indexCount), 0, int32_t(vertexCount - 1), GL_TRIANGLES}});
    return mesh;
}

}  // namespace selvara
