/*
 * Sweeps a fixed cross-section along a path from the head backwards and fills two meshes in turn.
 * prepare fixes the capacities and the profile, init adds the buffers, and update builds each
 * frame in scratch memory before writing it to the mesh not drawn last. generate runs the same
 * construction into a caller's memory and needs only prepare and a path. Each of them relies on
 * ringCount, whose 0 means that there is nothing to build.
 */
#include "effects/Worm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/GeneratedVertex.h"
#include "engine/core/Assert.h"

namespace selvara {

using greyfern::BufferUsage;
using greyfern::MeshRange;
using greyfern::Ref;
using greyfern::Vector3;

void Worm::setRepeat(float u, float v) {
    uRepeat = std::max(u, 0.0001f);
    vRepeat = std::max(v, 0.0001f);
}

// The values reach the geometry only at the next prepare, which builds the profile from them.
void Worm::setShape(float a_, float b_, float m_, float n1_, float n2_, float n3_, float scale_) {
    a = a_;
    b = b_;
    m = m_;
    n1 = n1_;
    n2 = n2_;
    n3 = n3_;
    scale = std::max(scale_, 0.0001f);
}

// Has to run again after sides changes, because profile and capScratch hold entries for exactly
// that many points.
void Worm::prepare(float length) {
    GF_ASSERT(sides >= 3 && segmentsPerUnit >= 1);
    maxLength = length;
    current = 0;
    float rings = std::floor(maxLength * static_cast<float>(segmentsPerUnit));
    maxRings = rings > 0.0f ? static_cast<int32_t>(rings) : 0;
    buildClosedProfile(Superformula{a, b, m, n1, n2, n3}, scale, uint32_t(sides), profile);
    capScratch.assign(2 * size_t(sides), GeneratedVertex{});
}

// With segmentsPerUnit 4 and a long enough maxLength, length 2.3 gives floor(9.2) = 9 rings.
int32_t Worm::ringCount(float length) const {
    float l = std::min(length, maxLength);
    float rings = std::floor(l * static_cast<float>(segmentsPerUnit));
    // Also refuses a NaN length.
    if (!(rings > 1.0f)) return 0;
    return std::min(static_cast<int32_t>(std::min(rings, float(maxRings))), maxRings);
}

uint32_t Worm::vertexCapacity() const { return uint32_t(sides) * uint32_t(maxRings + 2) + 2; }

// Slightly more than the 6 * sides * rings a tube uses: 8 sides and 16 rings reserve 795 and need
// 768. It also exceeds the vertex capacity, so when it is below 65536 every vertex number fits in
// 16 bits.
uint32_t Worm::indexCapacity() const { return uint32_t(sides) * uint32_t(6 * maxRings + 3) + 3; }

// Expects at least two rings, as ringCount ensures; that makes maxRings at least 2 and keeps the
// vStep division from reaching zero.
void Worm::generateVertices(float head, float length, int32_t rings, GeneratedVertex* vertices) {
    const uint32_t n = uint32_t(sides);
    // The last ring lies one dt short of the full length: length 2 with 8 rings gives dt 0.25 and
    // a last ring at head - 1.75.
    float dt = std::min(length, maxLength) / static_cast<float>(rings);
    TubeFrame frame;
    frame.start(path->evaluate(head), path->evaluate(head - dt));
    float uStep = uRepeat / static_cast<float>(n - 1);
    // Based on maxRings, not on rings, so ring i keeps its v as the length changes; a shorter worm
    // shows less of the texture instead of squeezing it.
    float vStep = vRepeat / static_cast<float>(maxRings - 1);
    Vector3 firstTangent, lastTangent;
    GeneratedVertex* out = vertices;
    for (int32_t i = 0; i < rings; ++i, out += n) {
        Vector3 centre = path->evaluate(head - static_cast<float>(i) * dt);
        float v = static_cast<float>(i) * vStep;
        bool first = i == 0, last = i == rings - 1;
        if (first || last) {
            // Kept aside for the caps: the output is a write-only mapping.
            GeneratedVertex* kept = capScratch.data() + (first ? 0 : n);
            frame.writeRing(centre, 1.0f, profile.data(), n, uStep, v, kept);
            std::memcpy(static_cast<void*>(out), kept, n * sizeof(GeneratedVertex));
            (first ? firstTangent : lastTangent) = frame.tangent();
        } else {
            frame.writeRing(centre, 1.0f, profile.data(), n, uStep, v, out);
        }
    }
    // out now stands just past the last ring, where the vertex order puts the caps.
    writeTubeCaps(capScratch.data(), firstTangent, capScratch.data() + n, lastTangent, n, out);
}

int32_t Worm::generate(float head, float length, GeneratedVertex* vertices, uint16_t* indices) {
    int32_t rings = ringCount(length);
    if (rings == 0) return 0;
    generateVertices(head, length, rings, vertices);
    writeTubeIndices(uint32_t(sides), uint32_t(rings), indices);
    return rings;
}

int32_t Worm::generate(float head, float length, GeneratedVertex* vertices, uint32_t* indices) {
    int32_t rings = ringCount(length);
    if (rings == 0) return 0;
    generateVertices(head, length, rings, vertices);
    writeTubeIndices(uint32_t(sides), uint32_t(rings), indices);
    return rings;
}

bool Worm::init(float length) {
    GF_ASSERT(path);
    prepare(length);
    for (Ref<greyfern::Mesh>& mesh : meshes) {
        mesh = new greyfern::Mesh();
        mesh->setVertexBuffer(createGeneratedVertexBuffer(vertexCapacity(), BufferUsage::DynamicDraw));
        mesh->setIndexBuffer(createIndexBuffer(indexCapacity(), indexSize(), BufferUsage::DynamicDraw));
        mesh->setRanges({MeshRange{0, 0, 0, 0, 0, GL_TRIANGLES}});
    }
    // 0 matches no ring count that update draws, so each mesh gets its indices on first use.
    indexRings[0] = indexRings[1] = 0;
    vertexScratch.assign(vertexCapacity(), GeneratedVertex{});
    if (indexSize() == 2)
        shortIndexScratch.assign(indexCapacity(), 0);
    else
        longIndexScratch.assign(indexCapacity(), 0u);
    return true;
}

void Worm::update(float head, float length) {
    int32_t rings = ringCount(length);
    if (rings == 0) {
        // Only the range is emptied. The buffers and indexRings stay valid, so the worm can
        // reappear without its indices being rewritten for the same ring count.
        meshes[current]->ranges[0] = MeshRange{0, 0, 0, 0, 0, GL_TRIANGLES};
        return;
    }
    int32_t next = 1 - current;
    greyfern::Mesh& mesh = *meshes[next];
    uint32_t n = uint32_t(sides);
    generateVertices(head, length, rings, vertexScratch.data());
    // The indices depend on the ring count alone: a worm of constant length writes them once a mesh.
    if (indexRings[next] != rings) {
        const size_t indexBytes = tubeIndexCount(n, uint32_t(rings)) * size_t(indexSize());
        if (indexSize() == 2) {
            writeTubeIndices(n, uint32_t(rings), shortIndexScratch.data());
            mesh.indexBuffer->write(shortIndexScratch.data(), indexBytes);
        } else {
            writeTubeIndices(n, uint32_t(rings), longIndexScratch.data());
            mesh.indexBuffer->write(longIndexScratch.data(), indexBytes);
        }
        indexRings[next] = rings;
    }
    // Only the used part is sent; the buffer was sized for maxRings.
    mesh.vertexBuffer->write(vertexScratch.data(), tubeVertexCount(n, uint32_t(rings)) * sizeof(GeneratedVertex));
    mesh.ranges[0] = MeshRange{0, 0, int32_t(tubeIndexCount(n, uint32_t(rings))), 0,
                               int32_t(tubeVertexCount(n, uint32_t(rings)) - 1), GL_TRIANGLES};
    // Switched last, once the buffers and range of the new mesh belong together.
    current = next;
}

}  // namespace selvara
