#include "parts/AllIsBlack/AllIsBlackPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "meshes/Terrain.h"
#include "parts/AllIsBlack/AllIsBlackTiming.h"

namespace selvara::bake::allisblack {

using greyfern::Vector3;

namespace {

constexpr float PathStartX = -108.0f;
constexpr float PathEndX = 118.0f;
constexpr float SampleStep = 0.5f;
// Ground is sampled this far around the path so that the virus clears the valley's sides too.
constexpr float ClearRadius = 2.5f;
// Rises are looked ahead for over this many units of path, and the result smoothed over this many.
constexpr float RiseWindow = 10.0f;
constexpr float SmoothWindow = 8.0f;
constexpr double IntegrationStep = 0.01;

// The river valley's centre (as the terrain carves it) with a slow sway across its floor.
float valleyZ(float x) {
    const float u = x / TerrainSize + 0.5f;
    return 0.12f * TerrainSize * std::sin(u * 9.0f) + 5.0f * std::sin(x * 0.045f + 1.0f);
}

struct Table {
    std::vector<float> arc;     // units from the first sample
    std::vector<Vector3> base;  // x, smoothed ground height, z
};

const Table& table() {
    static const Table t = [] {
        Table table;
        std::vector<float> ground;
        for (float x = PathStartX; x <= PathEndX + 1e-3f; x += SampleStep) {
            Vector3 p(x, 0.0f, valleyZ(x));
            float g = groundHeight(p.x, p.z);
            for (int k = 0; k < 8; ++k) {
                float a = float(k) * 0.785398f;
                g = std::max(g, groundHeight(p.x + ClearRadius * std::cos(a), p.z + ClearRadius * std::sin(a)));
            }
            table.arc.push_back(table.base.empty() ? 0.0f : table.arc.back() + (p - table.base.back()).length());
            table.base.push_back(p);
            ground.push_back(g);
        }
        const size_t n = ground.size();
        std::vector<float> risen(n);
        for (size_t i = 0; i < n; ++i) {
            float top = ground[i];
            for (size_t j = i; j < n && table.arc[j] - table.arc[i] <= RiseWindow; ++j) top = std::max(top, ground[j]);
            for (size_t j = i; j-- > 0 && table.arc[i] - table.arc[j] <= RiseWindow;) top = std::max(top, ground[j]);
            risen[i] = top;
        }
        for (size_t i = 0; i < n; ++i) {
            float sum = 0.0f, weight = 0.0f;
            for (size_t j = 0; j < n; ++j) {
                float d = std::fabs(table.arc[j] - table.arc[i]);
                if (d > SmoothWindow) continue;
                float w = 1.0f - d / SmoothWindow;
                sum += risen[j] * w;
                weight += w;
            }
            table.base[i].y = sum / weight;
        }
        return table;
    }();
    return t;
}

double speedAt(double beat) {
    if (beat <= SpeedKeys.front().beat) return SpeedKeys.front().speed;
    for (size_t i = 1; i < SpeedKeys.size(); ++i)
        if (beat <= SpeedKeys[i].beat) {
            double f = (beat - SpeedKeys[i - 1].beat) / (SpeedKeys[i].beat - SpeedKeys[i - 1].beat);
            return SpeedKeys[i - 1].speed + (SpeedKeys[i].speed - SpeedKeys[i - 1].speed) * f;
        }
    return SpeedKeys.back().speed;
}

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Height above the smoothed ground: it dives in from the sky, skims the floor, sinks a little onto
// the rails' stretch and climbs away over the last bars.
double clearance(double beat) {
    const double low = 3.0, rails = 2.6, cruise = 3.2;
    if (beat < SectionStart + 6.0) return low + 13.0 * (1.0 - smooth(std::clamp((beat - SectionStart) / 6.0, 0.0, 1.0)));
    if (beat < 366.0) return low + (rails - low) * smooth(std::clamp((beat - 362.0) / 4.0, 0.0, 1.0));
    if (beat < 374.0) return rails;
    if (beat < 428.0) return rails + (cruise - rails) * smooth(std::clamp((beat - 374.0) / 4.0, 0.0, 1.0));
    return cruise + 9.0 * smooth(std::clamp((beat - 428.0) / 6.0, 0.0, 1.0));
}

// Where along the table the path starts: the table's first sample.
Vector3 baseAt(double distance) {
    const Table& t = table();
    if (distance <= 0.0) return t.base.front();
    auto it = std::upper_bound(t.arc.begin(), t.arc.end(), float(distance));
    if (it == t.arc.end()) return t.base.back();
    size_t i = size_t(it - t.arc.begin());
    float f = (float(distance) - t.arc[i - 1]) / std::max(t.arc[i] - t.arc[i - 1], 1e-6f);
    return t.base[i - 1] + (t.base[i] - t.base[i - 1]) * f;
}

}  // namespace

float groundHeight(float x, float z) {
    const float half = TerrainSize * 0.5f;
    if (x < -half || x > half || z < -half || z > half) return 0.0f;
    return terrainMeshHeight(std::clamp(x, -half, half - 1e-3f), std::clamp(z, -half, half - 1e-3f));
}

double virusDistance(double beat) {
    beat = std::clamp(beat, SectionStart, SectionEnd);
    double distance = 0.0;
    for (double b = SectionStart; b < beat; b += IntegrationStep) {
        double step = std::min(IntegrationStep, beat - b);
        distance += speedAt(b + step * 0.5) * step;
    }
    return distance;
}

Vector3 virusPosition(double beat) {
    beat = std::clamp(beat, SectionStart, SectionEnd);
    Vector3 p = baseAt(virusDistance(beat));
    p.y += float(clearance(beat));
    return p;
}

Vector3 virusForward(double beat) {
    Vector3 d = virusPosition(beat + 1.0) - virusPosition(beat - 1.0);
    float length = d.length();
    return length > 1e-5f ? d * (1.0f / length) : Vector3(1.0f, 0.0f, 0.0f);
}

}  // namespace selvara::bake::allisblack
