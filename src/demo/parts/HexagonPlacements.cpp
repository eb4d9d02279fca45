/*
 * Turns a placement file into two lists of instance texels. The path overload opens the file and
 * passes the stream to the other one, which checks the header, then decodes record by record and
 * lets place decide which list each goes to. Both clear the lists first, but a read that breaks
 * off midway leaves the records placed so far, so callers must go by the return value.
 */
#include "demo/parts/HexagonPlacements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace selvara {

namespace {

// The two edges must differ, since their distance divides.
float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

uint32_t littleEndian32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

float littleEndianFloat(const unsigned char* bytes) {
    const uint32_t bits = littleEndian32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

HexagonPlacements::Placed HexagonPlacements::place(const float p[4], const float q[4]) {
    Placed result{};
    float scale = p[3] * 0.25f + 1.0f;

    float nx = q[0], ny = q[1], nz = q[2];
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0.0f) {
        nx /= length;
        ny /= length;
        nz /= length;
    } else {
        // A record without a normal stands upright.
        nx = nz = 0.0f;
        ny = 1.0f;
    }

    // n x (0, 1, 0) turns +Y onto n. A normal along Y has no such axis: any horizontal axis serves,
    // and X also turns a downward normal the right way round.
    float ax = -nz, az = nx;
    const float axisLength = std::sqrt(ax * ax + az * az);
    if (axisLength > 0.0f) {
        ax /= axisLength;
        az /= axisLength;
    } else {
        ax = 1.0f;
        az = 0.0f;
    }
    // Rounding can leave ny just outside [-1, 1], where acos gives NaN.
    const float angle = std::acos(std::clamp(ny, -1.0f, 1.0f));

    // Both tests are strict, and the absolute value lets a downward normal count as flat too.
    result.tile = p[1] < TileHeightLimit && std::fabs(ny) > TileFlatness;
    // Full size up to height 11.25, nothing at 15: at 13.125 the ratio is 0.875, smoothstep gives
    // 0.5 and the scale is halved.
    if (result.tile) scale *= 1.0f - smoothstep(0.75f, 1.0f, p[1] / TileHeightLimit);

    result.instance = HexagonInstance{{p[0], p[1], p[2], scale}, {ax, 0.0f, az, angle}};
    return result;
}

bool HexagonPlacements::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        tiles.clear();
        spikes.clear();
        problem = "cannot be opened";
        return false;
    }
    return read(in);
}

bool HexagonPlacements::read(std::istream& in) {
    tiles.clear();
    spikes.clear();
    problem.clear();

    unsigned char header[HeaderSize];
    if (!in.read(reinterpret_cast<char*>(header), HeaderSize)) {
        problem = "ends inside its header";
        return false;
    }
    const uint32_t count = littleEndian32(header + 4);
    if (count == 0) {
        problem = "holds no placements";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(HeaderSize, std::ios::beg);
    // A failed tellg gives -1, so the test against HeaderSize must come before the unsigned
    // subtraction. Dividing the size, rather than multiplying the count, cannot overflow, and
    // bytes after the last record are let through: 72 bytes hold (72 - 8) / 32 = 2 records.
    if (!in || end < HeaderSize || uint64_t(end - HeaderSize) / RecordSize < count) {
        problem = "ends before its " + std::to_string(count) + " placements";
        return false;
    }

    for (uint32_t i = 0; i < count; ++i) {
        unsigned char bytes[RecordSize];
        if (!in.read(reinterpret_cast<char*>(bytes), RecordSize)) {
            problem = "cannot be read to its end";
            return false;
        }
        float p[4], q[4];
        for (int k = 0; k < 4; ++k) {
            p[k] = littleEndianFloat(bytes + 4 * k);
            q[k] = littleEndianFloat(bytes + 16 + 4 * k);
        }
        const Placed placed = place(p, q);
        (placed.tile ? tiles : spikes).push_back(placed.instance);
    }

    if (tiles.empty() || spikes.empty()) {
        problem = tiles.empty() ? "holds no tile placements" : "holds no spike placements";
        return false;
    }
    return true;
}

}  // namespace selvara
