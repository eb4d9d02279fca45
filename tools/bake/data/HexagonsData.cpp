#include "data/HexagonsData.h"

#include "scenes/HexagonsScene.h"

namespace selvara::bake {

namespace {
// The picture is black from here; the show ends at 614.
constexpr double kBlack = 613.8;
constexpr double kFadeStart = 609.0;
// A gamma this small sends everything the grade leaves below white to black.
constexpr float kClosedGamma = 0.01f;
}  // namespace

CompositeSettings hexagonsComposite() {
    CompositeSettings s;
    s.lutFade = 1.0f;
    s.distortParams[0] = 0.001f;
    s.distortParams[1] = 1.0f;
    // Sharp from the near prisms to the middle distance, softening towards the far end of the field.
    s.dofParams[0] = 50.0f;
    s.dofParams[1] = 44.0f;
    s.dofParams[2] = 150.0f;
    s.gammaParams[0] = 1.0f;
    s.gammaParams[1] = 1.05f;
    s.noiseSpeed = 24.0f;
    s.noiseAmount = 0.035f;
    s.enabled[Effect::Glow] = true;
    s.enabled[Effect::DepthOfField] = true;
    s.passes[Effect::Blur] = 2;
    s.passes[Effect::Glow] = 2;
    s.glowColor[0] = 0.5f, s.glowColor[1] = 0.6f, s.glowColor[2] = 0.75f, s.glowColor[3] = 0.8f;
    return s;
}

Curve hexagonsCameraSwitch() {
    // Half way into the camera's number, so the integer part is exact.
    Curve curve;
    for (const HexagonsCut& cut : hexagonsCuts()) curve.step(cut.beat, float(cut.camera) + 0.5f);
    return curve;
}

Curve hexagonsGamma() {
    Curve curve;
    curve.key(562.0, 1.0f, CurveShape::Hermite);
    // A short lift of the shadows on every cut but the first.
    for (const HexagonsCut& cut : hexagonsCuts()) {
        if (cut.beat <= 562.0 || cut.beat >= kFadeStart) continue;
        curve.key(cut.beat - 0.01, 1.0f, CurveShape::Linear);
        curve.key(cut.beat, 1.6f, CurveShape::Linear);
        curve.ease(cut.beat + 2.0, 1.0f);
    }
    curve.ease(kFadeStart, 1.0f);
    curve.ease(kBlack, kClosedGamma);
    return curve;
}

DataFileWriter designHexagonsData() {
    DataFileWriter file;
    file.writeSettings(hexagonsComposite());
    file.writeEnvelope(hexagonsCameraSwitch());
    file.writeEnvelope(hexagonsGamma());
    return file;
}

bool bakeHexagonsData(const std::string& dataDir) { return designHexagonsData().save(dataDir + "/Hexagons.dat"); }

}  // namespace selvara::bake
