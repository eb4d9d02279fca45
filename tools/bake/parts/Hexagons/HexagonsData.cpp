#include "parts/Hexagons/HexagonsData.h"

#include <array>
#include <vector>

#include "parts/Hexagons/HexagonsTiming.h"
#include "parts/PartComposite.h"
#include "parts/PartFiles.h"

namespace selvara::bake {

namespace {

// A gamma this small sends everything the grade leaves below white to black.
constexpr float ClosedGamma = 0.01f;

// A short lift of the shadows on every cut but the first, then the close to black.
Curve gamma(const std::vector<CameraCut>& cuts) {
    Curve curve;
    curve.key(hexagons::Start, 1.0f, CurveShape::Hermite);
    for (const CameraCut& cut : cuts) {
        if (cut.beat <= hexagons::Start || cut.beat >= hexagons::FadeStart) continue;
        curve.key(cut.beat - 0.01, 1.0f, CurveShape::Linear);
        curve.key(cut.beat, 1.3f, CurveShape::Linear);
        curve.ease(cut.beat + 2.0, 1.0f);
    }
    curve.ease(hexagons::FadeStart, 1.0f);
    curve.ease(hexagons::PictureBlack, ClosedGamma);
    return curve;
}

// Fully graded; sharp from the near prisms to the middle distance, softening towards the far end of the
// field; a cool glow around the lit crests and the specks.
CompositeSettings hexagonsComposite() {
    return partComposite({.shimmer = {0.001f, 1.0f}, .focus = {50.0f, 44.0f, 150.0f}, .gain = 1.0f, .grain = 0.035f,
                          .glowColor = {0.5f, 0.6f, 0.75f, 0.8f}});
}

// The envelopes indexed by the layout's names.
std::array<Curve, HexagonsData::Count> hexagonsEnvelopes() {
    const std::vector<CameraCut> cuts = hexagons::cuts();
    std::array<Curve, HexagonsData::Count> envelopes;
    envelopes[HexagonsData::CameraSwitch] = cameraSwitchCurve(cuts);
    envelopes[HexagonsData::Gamma] = gamma(cuts);
    return envelopes;
}

}  // namespace

DataFileWriter designHexagonsData() {
    return partDataFile(HexagonsData::Layout, hexagonsComposite(), hexagonsEnvelopes());
}

bool bakeHexagonsData(const std::string& dataDir) {
    return savePartData(designHexagonsData(), dataDir, PartId::Hexagons);
}

}  // namespace selvara::bake
