#pragma once
// The geometry shared by pipes and worms: a superformula cross-section swept along a path as rings of
// vertices, closed by a flat cap at each end, indexed as triangles. Everything here writes into memory
// the caller provides (a mapped GPU buffer or a plain array) and allocates nothing, so a worm can be
// rebuilt every frame.
//
// Vertex order of a tube of d rings with n points each: d rings, the start-cap ring (the first ring
// reversed), the start centre, the end-cap ring, the end centre: n * (d + 2) + 2 vertices and
// 6 * n * d indices.
#include <cstdint>
#include <vector>

#include "effects/GeneratedVertex.h"
#include "engine/core/Vector3.h"

namespace selvara {

// One point of a cross-section with its outward normal, in the profile's own plane.
struct ProfilePoint {
    float x = 0.0f, y = 0.0f, nx = 0.0f, ny = 0.0f;
};

// Gielis' superformula: the cross-section radius at angle phi. A zero denominator gives radius 0.
struct Superformula {
    float a = 1.0f, b = 1.0f, m = 1.0f, n1 = 1.0f, n2 = 1.0f, n3 = 1.0f;
    float radius(float phi) const;
};

// The pipe's profile: sides points spread over [0, 2pi). The normal kept with point k is the
// normalised sum of the normals of the two edges that follow it (k -> k+1 and k+1 -> k+2).
void buildOpenProfile(const Superformula& shape, float scale, uint32_t sides,
                      std::vector<ProfilePoint>& profile);

// The worm's profile: sides points over the closed interval [0, 2pi], so the last point repeats the
// first and the texture seam gets its own vertex; the last normal equals the first.
void buildClosedProfile(const Superformula& shape, float scale, uint32_t sides,
                        std::vector<ProfilePoint>& profile);

inline uint32_t tubeVertexCount(uint32_t sides, uint32_t rings) { return sides * (rings + 2) + 2; }
inline uint32_t tubeIndexCount(uint32_t sides, uint32_t rings) { return 6 * sides * rings; }

// The moving frame of a sweep. The tube starts from a virtual point one step before the first centre
// and carries its side vectors from ring to ring, so it twists as little as the path allows.
//
// Degenerate paths keep the tube finite: a step shorter than a tiny fraction of the coordinates keeps
// the previous frame (the ring is drawn in the last good orientation), a reference vector parallel to
// the first tangent is replaced by the coordinate axis least aligned with it, and a side vector that
// becomes parallel to the tangent is replaced by the previous one made perpendicular to it.
class TubeFrame {
public:
    // first and second are the first two centres; the virtual point before the start is
    // first - (second - first), and the initial side vector is perpendicular to the tangent and to
    // first + that point.
    void start(const greyfern::Vector3& first, const greyfern::Vector3& second);

    // Moves the frame to centre and writes one ring of sides vertices at out.
    // position = centre + radius * (x * Y + y * X); u = k * uStep; v as given.
    void writeRing(const greyfern::Vector3& centre, float radius, const ProfilePoint* profile,
                   uint32_t sides, float uStep, float v, GeneratedVertex* out);

    const greyfern::Vector3& tangent() const { return t; }

private:
    void advance(const greyfern::Vector3& centre);

    greyfern::Vector3 previous;
    greyfern::Vector3 t{0.0f, 0.0f, 1.0f};
    greyfern::Vector3 x{1.0f, 0.0f, 0.0f};
    greyfern::Vector3 y{0.0f, 1.0f, 0.0f};
};

// Writes both caps at out (2 * sides + 2 vertices) from copies of the first and last ring: the start
// cap is the first ring reversed facing -firstTangent, the end cap the last ring in order facing
// +lastTangent, each followed by its centre (the average position and texture coordinate).
void writeTubeCaps(const GeneratedVertex* firstRing, const greyfern::Vector3& firstTangent,
                   const GeneratedVertex* lastRing, const greyfern::Vector3& lastTangent, uint32_t sides,
                   GeneratedVertex* out);

// Writes the 6 * sides * rings indices of a tube with the vertex order above.
void writeTubeIndices(uint32_t sides, uint32_t rings, uint16_t* out);
void writeTubeIndices(uint32_t sides, uint32_t rings, uint32_t* out);

}  // namespace selvara
