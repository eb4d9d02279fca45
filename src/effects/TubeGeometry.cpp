/*
 * Builds a tube from a 2D cross-section with normals, rings that place it along a path, and caps
 * and indices that close it. TubeFrame holds the state linking the rings: start sets the frame,
 * then each writeRing turns it towards the new centre before placing points, so rings must be
 * written in path order. Caps are taken from finished rings and need the tangents at both ends,
 * while the indices depend on the two counts alone.
 */
#include "effects/TubeGeometry.h"

#include <cmath>
#include <numbers>

#include "engine/core/Assert.h"

namespace selvara {

using greyfern::Vector3;

namespace {

// Steps and cross products below these fractions are rounding noise, not directions.
constexpr float MinStep = 1e-6f;
constexpr float MinSine = 1e-5f;

void normalize2(float& x, float& y) {
    float length = std::sqrt(x * x + y * y);
    if (length > 0.0f) {
        x /= length;
        y /= length;
    } else {
        x = y = 0.0f;
    }
}

// Edge normal (dy, -dx) of the edge from point i to point j: outward for a counter-clockwise profile.
void edgeNormal(const ProfilePoint& from, const ProfilePoint& to, float& nx, float& ny) {
    nx = to.y - from.y;
    ny = -(to.x - from.x);
}

void placePoints(const Superformula& shape, float scale, uint32_t sides, float angleStep,
                 std::vector<ProfilePoint>& profile) {
    profile.resize(sides);
    for (uint32_t k = 0; k < sides; ++k) {
        float phi = static_cast<float>(k) * angleStep;
        float r = shape.radius(phi);
        profile[k].x = scale * r * std::cos(phi);
        profile[k].y = scale * r * std::sin(phi);
    }
}

// Any unit vector perpendicular to v (a unit vector): v crossed with the axis least aligned with it.
Vector3 perpendicular(const Vector3& v) {
    // The smallest component of a unit vector is at most 0.58, so the cross product is at least
    // 0.81 long and cannot vanish.
    float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    Vector3 axis = ax <= ay && ax <= az ? Vector3(1, 0, 0) : (ay <= az ? Vector3(0, 1, 0) : Vector3(0, 0, 1));
    return v.cross(axis).normalized();
}

// Side quads and both caps add up to 6 * n * rings: n = 8 and rings = 2 give 48 + 24 + 24 = 96.
// The cast narrows silently, so 16-bit output needs at most 65536 vertices.
template <class Index>
void writeIndices(uint32_t n, uint32_t rings, Index* out) {
    GF_ASSERT(n >= 3 && rings >= 2);
    for (uint32_t j = 0; j + 1 < rings; ++j) {
        uint32_t ring = j * n, next = (j + 1) * n;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t k1 = (k + 1) % n;
            *out++ = static_cast<Index>(ring + k);
            *out++ = static_cast<Index>(ring + k1);
            *out++ = static_cast<Index>(next + k1);
            *out++ = static_cast<Index>(ring + k);
            *out++ = static_cast<Index>(next + k1);
            *out++ = static_cast<Index>(next + k);
        }
    }
    // For n = 8 and rings = 2, the start ring is 16 to 23 with its centre at 24 (c2 - 1), the end
    // ring 25 to 32 with its centre at 33 (last).
    uint32_t c1 = rings * n;
    uint32_t c2 = c1 + n + 1;
    uint32_t last = tubeVertexCount(n, rings) - 1;
    // Each triangle goes from one stored point to the next, as in the end cap; since the start
    // ring is stored reversed, the two caps wind in opposite senses.
    for (uint32_t f = n; f >= 1; --f) {
        *out++ = static_cast<Index>(c2 - 1);
        *out++ = static_cast<Index>(c1 + f - 1);
        *out++ = static_cast<Index>(c1 + f % n);
    }
    for (uint32_t j = 0; j < n; ++j) {
        *out++ = static_cast<Index>(last);
        *out++ = static_cast<Index>(c2 + j);
        *out++ = static_cast<Index>(c2 + (j + 1) % n);
    }
}

}  // namespace

// With all parameters 1, phi = 0 gives g = 1 and radius 1, while phi = pi gives s = pi / 4, g =
// 1.414 and radius 0.707.
float Superformula::radius(float phi) const {
    float s = m * phi / 4.0f;
    float g = std::pow(std::pow(std::fabs(std::sin(s) / b), n3) + std::pow(std::fabs(std::cos(s) / a), n2),
                       1.0f / n1);
    return g == 0.0f ? 0.0f : 1.0f / g;
}

void buildOpenProfile(const Superformula& shape, float scale, uint32_t sides,
                      std::vector<ProfilePoint>& profile) {
    GF_ASSERT(sides >= 3);
    // Dividing by sides stops one step short of the full circle: 8 points lie 45 degrees apart and
    // end at 315.
    placePoints(shape, scale, sides, 2.0f * std::numbers::pi_v<float> / static_cast<float>(sides), profile);
    // Edge normals first; each point then takes the sum of the two edges that follow it.
    std::vector<float> edges(2 * sides);
    for (uint32_t k = 0; k < sides; ++k)
        edgeNormal(profile[k], profile[(k + 1) % sides], edges[2 * k], edges[2 * k + 1]);
    for (uint32_t k = 0; k < sides; ++k) {
        uint32_t next = (k + 1) % sides;
        float nx = edges[2 * k] + edges[2 * next];
        float ny = edges[2 * k + 1] + edges[2 * next + 1];
        normalize2(nx, ny);
        profile[k].nx = nx;
        profile[k].ny = ny;
    }
}

void buildClosedProfile(const Superformula& shape, float scale, uint32_t sides,
                        std::vector<ProfilePoint>& profile) {
    GF_ASSERT(sides >= 3);
    // Dividing by sides - 1 reaches the full circle: 9 points lie 45 degrees apart and end at 360.
    placePoints(shape, scale, sides, 2.0f * std::numbers::pi_v<float> / static_cast<float>(sides - 1), profile);
    // sides - 1 real edges, then the first edge again so that the seam point sees the same pair.
    std::vector<float> edges(2 * sides);
    for (uint32_t k = 0; k + 1 < sides; ++k)
        edgeNormal(profile[k], profile[k + 1], edges[2 * k], edges[2 * k + 1]);
    edges[2 * (sides - 1)] = edges[0];
    edges[2 * (sides - 1) + 1] = edges[1];
    for (uint32_t k = 0; k + 1 < sides; ++k) {
        float nx = edges[2 * k] + edges[2 * (k + 1)];
        float ny = edges[2 * k + 1] + edges[2 * (k + 1) + 1];
        normalize2(nx, ny);
        profile[k].nx = nx;
        profile[k].ny = ny;
    }
    // The seam point gets the first point's normal, so shading does not break where the texture
    // wraps.
    profile[sides - 1].nx = profile[0].nx;
    profile[sides - 1].ny = profile[0].ny;
}

void TubeFrame::start(const Vector3& first, const Vector3& second) {
    Vector3 before = first - (second - first);
    Vector3 step = first - before;
    float length = step.length();
    // The limit grows with the distance from the origin, where floats are coarser: at length 1000
    // a step below about 0.001 counts as none and the tangent becomes +z.
    t = length > MinStep * (1.0f + first.length()) ? step / length : Vector3(0, 0, 1);
    Vector3 reference = first + before;
    Vector3 side = t.cross(reference);
    float sideLength = side.length();
    x = sideLength > MinSine * reference.length() && sideLength > 0.0f ? side / sideLength : perpendicular(t);
    y = x.cross(t).normalized();
    // Leaves the virtual point as the previous centre, so the ring written at first sees a full
    // step and keeps this frame.
    previous = before;
}

void TubeFrame::advance(const Vector3& centre) {
    Vector3 step = centre - previous;
    previous = centre;
    float length = step.length();
    if (!(length > MinStep * (1.0f + centre.length()))) return;
    Vector3 tangent = step / length;
    // Crossing with the x carried from the last ring, not a fixed axis, keeps the twist low. Both
    // are unit vectors, so sideLength is the sine of their angle.
    Vector3 side = x.cross(tangent);
    float sideLength = side.length();
    if (sideLength > MinSine) {
        side = side / sideLength;
    } else {
        // Takes the part along the tangent out of the old y, which was perpendicular to x and so
        // is far from parallel to a tangent that lies almost along x.
        side = (y - tangent * y.dot(tangent)).normalized();
        if (side.length() == 0.0f) side = perpendicular(tangent);
    }
    t = tangent;
    y = side;
    x = t.cross(y).normalized();
}

void TubeFrame::writeRing(const Vector3& centre, float radius, const ProfilePoint* profile, uint32_t sides,
                          float uStep, float v, GeneratedVertex* out) {
    advance(centre);
    for (uint32_t k = 0; k < sides; ++k) {
        const ProfilePoint& p = profile[k];
        GeneratedVertex& vertex = out[k];
        vertex.position = centre + y * (radius * p.x) + x * (radius * p.y);
        vertex.normal = (y * p.nx + x * p.ny).normalized();
        vertex.u = static_cast<float>(k) * uStep;
        vertex.v = v;
    }
}

void writeTubeCaps(const GeneratedVertex* firstRing, const Vector3& firstTangent, const GeneratedVertex* lastRing,
                   const Vector3& lastTangent, uint32_t sides, GeneratedVertex* out) {
    float inverse = 1.0f / static_cast<float>(sides);
    auto writeCap = [&](const GeneratedVertex* ring, const Vector3& normal, bool reversed) {
        GeneratedVertex centre;
        for (uint32_t k = 0; k < sides; ++k) {
            const GeneratedVertex& source = ring[reversed ? sides - 1 - k : k];
            GeneratedVertex& vertex = *out++;
            vertex.position = source.position;
            vertex.normal = normal;
            vertex.u = source.u;
            vertex.v = source.v;
            centre.position += source.position;
            centre.u += source.u;
            centre.v += source.v;
        }
        centre.position *= inverse;
        centre.u *= inverse;
        centre.v *= inverse;
        centre.normal = normal;
        *out++ = centre;
    };
    // out is captured by reference, so the end cap lands right behind the start cap's centre,
    // where writeIndices expects it.
    writeCap(firstRing, -firstTangent, true);
    writeCap(lastRing, lastTangent, false);
}

void writeTubeIndices(uint32_t sides, uint32_t rings, uint16_t* out) { writeIndices(sides, rings, out); }
void writeTubeIndices(uint32_t sides, uint32_t rings, uint32_t* out) { writeIndices(sides, rings, out); }

}  // namespace selvara
