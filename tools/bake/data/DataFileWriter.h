#pragma once
// Writes a part's binary data file: the composite's settings block first (the effects the part wants
// and their strengths, engine blocks included, 259 bytes), then whatever the part reads after it,
// usually binary envelope records computed from the timing sheet. Little-endian throughout, the
// layout the composite's and the envelopes' readers expect.
#include <cstdint>
#include <string>

#include "scenes/Curve.h"

namespace selvara::bake {

// Effect slots of the composite.
namespace Effect {
constexpr int32_t Blur = 0, Glow = 1, LightStreaks = 2, AmbientOcclusion = 3, DepthOfField = 4, MotionBlur = 5,
                  RadialBlur = 6;
}

// Every value of the settings block, with the composite's own defaults.
struct CompositeSettings {
    float lutFade = 0.0f;
    float distortParams[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float dofParams[4] = {1.0f, 1.0f, 2.0f, 1.0f};
    float gammaParams[2] = {1.0f, 1.0f};
    float noiseSpeed = 0.0f;
    float time = 0.0f;
    float noiseAmount = 0.0f;
    bool enabled[7] = {};
    int32_t passes[7] = {4, 1, 1, 1, 1, 1, 1};
    float glowColor[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float streakColor[4] = {0.5f, 0.5f, 0.5f, 2.0f};
    float streakDirection1[2] = {1.0f, 1.0f};
    float streakDirection2[2] = {-1.0f, 1.0f};
    float streakWeights1[4] = {0.25f, 0.1875f, 0.125f, 0.06f};
    float streakWeights2[4] = {0.25f, 0.1875f, 0.125f, 0.06f};
    // near, far, radius, attBias, attScale, attPower, depthScale.
    float ambientOcclusion[7] = {1.0f, 1024.0f, 0.2f, 0.3f, 1.0f, 1.0f, 1.0f};
    float radialColor[4] = {0.5f, 0.5f, 0.5f, 2.0f};
    float radialOrigin[2] = {0.5f, 0.5f};
    float radialParams[2] = {0.0f, 1.0f};
};

class DataFileWriter {
public:
    static constexpr size_t SettingsBlockSize = 259;

    void writeSettings(const CompositeSettings& settings);
    // One binary envelope record: ignored word, behaviours, tag, key count, 40-byte keys (beats).
    void writeEnvelope(const Curve& curve, int32_t tag = 0);
    void writeInt(int32_t value);
    void writeFloat(float value);

    const std::string& bytes() const { return content; }
    // False (after a message on stderr) when the file cannot be written.
    bool save(const std::string& path) const;

private:
    void writeTag(const char* tag);

    std::string content;
};

}  // namespace selvara::bake
