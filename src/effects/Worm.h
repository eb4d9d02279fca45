#pragma once
// A tube of the pipe's construction rebuilt every frame along a WormFunctor, from the head (the
// current beat) back over a given length, so that it crawls as the beat advances. The worm fills its
// two meshes alternately: the mesh drawn in the previous frame is never written while the GPU may
// still read it. `init` sizes everything for maxLength once; `update` allocates nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/TubeGeometry.h"
#include "effects/WormFunctor.h"
#include "engine/gpu/Mesh.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace selvara {

class Worm : public greyfern::Object {
public:
    std::vector<ProfilePoint> profile;
    std::vector<GeneratedVertex> capScratch;
    // A frame's worm is made here at the capacities below, then written into the mesh's buffers.
    std::vector<GeneratedVertex> vertexScratch;
    std::vector<uint16_t> shortIndexScratch;
    std::vector<uint32_t> longIndexScratch;
    std::unique_ptr<WormFunctor> path;
    greyfern::Ref<greyfern::Mesh> meshes[2];
    // The mesh written last, the one to draw.
    int32_t current = 0;
    // The ring count each mesh's index buffer holds the indices of (0: none yet).
    int32_t indexRings[2] = {0, 0};
    float uRepeat = 1.0f;
    float vRepeat = 4.0f;
    float a = 1.0f, b = 1.0f, m = 1.0f, n1 = 1.0f, n2 = 1.0f, n3 = 1.0f;
    int32_t sides = 8;
    int32_t segmentsPerUnit = 4;
    float scale = 1.0f;
    float maxLength = 0.0f;
    int32_t maxRings = 0;

    void setRepeat(float u, float v);
    void setShape(float a, float b, float m, float n1, float n2, float n3, float scale);

    // Sizes both meshes for maxLength (buffers rewritten often, 16-bit indices when the index capacity
    // is below 65536) and builds the profile. path, sides (at least 3) and segmentsPerUnit must be set.
    bool init(float maxLength);
    // Rebuilds the worm into the other mesh and makes it current. A length shorter than two rings
    // empties the current mesh's range instead and keeps it current.
    void update(float head, float length);

    // The parts of init and update that need no GL, for callers writing into their own memory.
    void prepare(float maxLength);
    // Rings a worm of that length gets: at most maxRings, 0 when fewer than two.
    int32_t ringCount(float length) const;
    uint32_t vertexCapacity() const;
    uint32_t indexCapacity() const;
    int32_t indexSize() const { return indexCapacity() < 65536 ? 2 : 4; }
    // Writes the worm into caller memory of at least the capacities above and returns its ring count
    // (0: nothing written).
    int32_t generate(float head, float length, GeneratedVertex* vertices, uint16_t* indices);
    int32_t generate(float head, float length, GeneratedVertex* vertices, uint32_t* indices);

private:
    void generateVertices(float head, float length, int32_t rings, GeneratedVertex* vertices);
};

}  // namespace selvara
