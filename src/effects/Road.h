#pragma once
// Turns a string of direction letters into a flat ribbon on the y = 0 plane: a strip of constant
// width following a path on a square grid, with mitred corners, diagonal steps, quarter-circle curves
// and a texture coordinate v running along the path (u = 0 on the left edge, 1 on the right).
//
// Letters: u d l r step by `step` (+y, -y, -x, +x of the path plane, which is the mesh's x/z);
// "C" + two letters steps diagonally and stretches a preceding diagonal with the same letters;
// "c" + two letters turns along a quarter circle of radius `step`; "m" stretches the last step once
// more. Anything else is skipped. Pairs of edge points are held back three deep so that a corner can
// still move the most recent one before it is written.
//
// Malformed paths stay finite: a reversal (edge lines parallel) keeps the corner pair as it is, a
// diagonal whose letters cancel and a curve with an unsupported letter pair are skipped.
#include <cstdint>
#include <string>

#include "effects/GeneratedVertex.h"
#include "engine/gpu/Mesh.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace selvara {

class Road : public greyfern::Object {
public:
    std::string directions;
    float step = 1.0f;
    float halfWidth = 1.0f;

    // A new mesh: a static vertex buffer sized by vertexBudget(), filled through one write-only
    // mapping, and one GL_TRIANGLE_STRIP range over the vertices written (drawn without indices).
    // Null only when the driver cannot map the buffer.
    greyfern::Ref<greyfern::Mesh> build();

    // Vertices the current directions may write at most: 2 + 2 per C/d/l/r/u and 16 per "c".
    uint32_t vertexBudget() const;
    // Writes the strip into out (room for vertexBudget() vertices) and returns the count written.
    uint32_t generate(GeneratedVertex* out, uint32_t capacity);

private:
    struct Point {
        float x = 0.0f, y = 0.0f;
    };
    struct EdgePair {
        Point left, right;
        float vLeft = 0.0f, vRight = 0.0f;
    };

    Point side(const Point& from, const Point& to) const;
    Point oriented(const Point& s) const;
    void addPair(const Point& p);
    void writePair(const EdgePair& pair);
    void corner(const Point& from, const Point& to);
    void extend(const Point& delta);
    bool curve(const Point& from, const Point& to, char a, char b);

    uint32_t allocated = 0;
    uint32_t written = 0;
    float v = 0.0f;
    int32_t pending = -1;
    Point previousSide;
    Point currentSide;
    EdgePair queue[3];
    GeneratedVertex* cursor = nullptr;
};

}  // namespace selvara
