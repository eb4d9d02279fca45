#include "parts/LightShow/LightShowData.h"

#include "parts/LightShow/LightShowTiming.h"
#include "parts/PartComposite.h"
#include "parts/TerrainMaterial.h"
#include "timing/TimingSheet.h"

namespace selvara::bake::lightshow {

namespace {

constexpr float RestGamma = 1.0f;
constexpr float FlashGamma = 1.55f;
constexpr double FlashLength = 2.0;

Curve cameraSwitch() {
    // Half way into the camera's number, so the integer part is exact.
    Curve curve;
    for (const Cut& cut : cuts()) curve.step(cut.beat, float(cut.camera) + 0.5f);
    return curve;
}

// A lift of the shadows on every accent of the section, decaying over two beats.
Curve gamma() {
    Curve curve;
    curve.key(Start - 1.0, RestGamma);
    for (const timing::Accent& accent : timing::accents()) {
        if (accent.beat < Start || accent.beat >= End) continue;
        curve.key(accent.beat - 0.01, RestGamma);
        curve.key(accent.beat, RestGamma + (FlashGamma - RestGamma) * accent.strength);
        curve.ease(accent.beat + FlashLength, RestGamma);
    }
    return curve;
}

// Offset and scale change together, step by step, so scene time never jumps.
Curve timeOffset() {
    Curve curve;
    for (const SpeedKey& step : clockSteps()) curve.step(step.beat, float(offsetAt(step.beat)));
    return curve;
}

Curve timeScale() {
    Curve curve;
    for (const SpeedKey& step : clockSteps()) curve.step(step.beat, float(step.speed));
    return curve;
}

}  // namespace

TerrainMaterial terrainMaterial() {
    // The night terrain with less grime and more sheen, so the lattices read on the valley floor.
    TerrainMaterial material = nightTerrainMaterial();
    material.mapStrength[1] = 0.4f;
    material.mapStrength[3] = 0.7f;
    return material;
}

CompositeSettings composite() {
    CompositeLook look;
    look.grade = 0.85f;
    look.shimmer[0] = 0.001f, look.shimmer[1] = 1.5f;
    // The flock and the ground it lights, 6 to 26 units from the camera, stay sharp; nearer and
    // beyond, the motion-blurred image takes over, so the ground under the camera and the distant
    // scenery smear when it moves fast.
    look.focus[0] = 16.0f, look.focus[1] = 10.0f, look.focus[2] = 18.0f;
    look.gain = 1.05f;
    look.grain = 0.05f;
    look.glowColor[0] = 0.5f, look.glowColor[1] = 0.55f, look.glowColor[2] = 0.6f, look.glowColor[3] = 1.2f;
    CompositeSettings s = partComposite(look);
    s.enabled[Effect::Glow] = false;
    s.enabled[Effect::LightStreaks] = true;
    s.enabled[Effect::MotionBlur] = true;
    s.passes[Effect::LightStreaks] = 3;
    // Long blue-white star arms from everything brighter than the lit ground.
    s.streakColor[0] = 0.35f, s.streakColor[1] = 0.38f, s.streakColor[2] = 0.4f, s.streakColor[3] = 6.0f;
    s.streakWeights1[0] = 0.25f, s.streakWeights1[1] = 0.24f, s.streakWeights1[2] = 0.23f, s.streakWeights1[3] = 0.22f;
    s.streakWeights2[0] = 0.25f, s.streakWeights2[1] = 0.24f, s.streakWeights2[2] = 0.23f, s.streakWeights2[3] = 0.22f;
    return s;
}

std::array<Curve, LightShowData::Count> envelopes() {
    std::array<Curve, LightShowData::Count> list;
    list[LightShowData::CameraSwitch] = cameraSwitch();
    list[LightShowData::Gamma] = gamma();
    list[LightShowData::TimeOffset] = timeOffset();
    list[LightShowData::TimeScale] = timeScale();
    return list;
}

DataFileWriter designData() {
    DataFileWriter file;
    file.writeSettings(composite());
    for (const Curve& curve : envelopes()) file.writeEnvelope(curve);
    writeTerrainMaterial(file, terrainMaterial());
    return file;
}

bool bakeData(const std::string& dataDir) { return designData().save(dataDir + "/LightShow.dat"); }

}  // namespace selvara::bake::lightshow
