#include "data/HexagonsData.h"

#include "parts/PartComposite.h"
#include "scenes/HexagonsScene.h"

namespace selvara::bake {

namespace {
// The picture is black from here; the show ends at 614.
constexpr double kBlack = 613.8;
constexpr double kFadeStart = 609.0;
// A gamma this small sends everything the grade leaves below white to black.
constexpr float kClosedGamma = 0.01f;
}  // namespace

// Fully graded; sharp from the near prisms to the middle distance, softening towards the far end of the
// field; a cool glow around the lit crests and the specks.
CompositeSettings hexagonsComposite() {
    return partComposite({.shimmer = {0.001f, 1.0f}, .focus = {50.0f, 44.0f, 150.0f}, .gain = 1.05f, .grain = 0.035f,
                          .glowColor = {0.5f, 0.6f, 0.75f, 0.8f}});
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
