#include "parts/AllIsBlack/AllIsBlackData.h"

#include <array>

#include "demo/parts/PartDataLayout.h"
#include "parts/AllIsBlack/AllIsBlackTiming.h"
#include "timing/TimingSheet.h"

namespace selvara::bake {

using namespace allisblack;

namespace {

// Half way into the camera's number, so the integer part is exact.
Curve cameraSwitch() {
    Curve curve;
    for (const Cut& cut : Cuts) curve.step(cut.beat, float(cut.camera) + 0.5f);
    return curve;
}

// Dark at rest, with the shadows lifted just enough that the valley's shape reads on an ordinary
// monitor; a flash on the section's accents (the riser's and the break's landings hardest), easing
// off over two beats.
constexpr float RestGamma = 1.35f;

Curve gamma() {
    Curve curve;
    curve.key(SectionStart, RestGamma, CurveShape::Hermite);
    for (const timing::Accent& accent : timing::accents()) {
        if (accent.beat <= SectionStart || accent.beat >= SectionEnd) continue;
        curve.key(accent.beat - 0.01, RestGamma, CurveShape::Linear);
        curve.key(accent.beat, RestGamma + 0.5f * accent.strength, CurveShape::Linear);
        curve.ease(accent.beat + 2.0, RestGamma);
    }
    curve.ease(SectionEnd, RestGamma);
    return curve;
}

// The grade deepens as the section settles, takes over completely inside the two radial-blur windows
// and lets go a little as each lands.
Curve lutFade() {
    const timing::Span riser = timing::event("riser").beats;
    const timing::Span pause = timing::event("break").beats;
    Curve curve;
    curve.key(SectionStart, 0.4f, CurveShape::Hermite);
    curve.ease(SectionStart + 8.0, 0.75f);
    curve.ease(riser.start, 0.75f).ease(riser.start + 2.0, 1.0f).ease(riser.end, 1.0f).ease(riser.end + 2.0, 0.7f);
    curve.ease(pause.start, 0.7f).ease(pause.start + 2.0, 1.0f).ease(pause.end, 1.0f).ease(pause.end + 2.0, 0.8f);
    curve.ease(SectionEnd, 0.9f);
    return curve;
}

}  // namespace

CompositeSettings allIsBlackComposite() {
    CompositeSettings s;
    s.lutFade = 0.75f;
    s.distortParams[0] = 0.0012f;
    s.distortParams[1] = 1.5f;
    // Sharp around the virus at chase distance; the motion blur shows beyond it.
    s.dofParams[0] = 8.0f;
    s.dofParams[1] = 5.0f;
    s.dofParams[2] = 24.0f;
    s.gammaParams[0] = 1.0f;
    s.gammaParams[1] = 1.0f;
    s.noiseSpeed = 24.0f;
    s.noiseAmount = 0.06f;
    s.enabled[Effect::Glow] = true;
    s.enabled[Effect::DepthOfField] = true;
    s.enabled[Effect::MotionBlur] = true;
    s.passes[Effect::Blur] = 2;
    s.passes[Effect::Glow] = 2;
    s.passes[Effect::RadialBlur] = 2;
    s.glowColor[0] = 0.3f, s.glowColor[1] = 0.32f, s.glowColor[2] = 0.35f, s.glowColor[3] = 1.2f;
    // Shafts from the brightest things (the colour is the threshold, its alpha the gain), streaming
    // from the virus; the glowing pipe they stream along keeps its edges.
    s.radialColor[0] = 0.5f, s.radialColor[1] = 0.52f, s.radialColor[2] = 0.55f, s.radialColor[3] = 0.6f;
    s.radialParams[0] = 0.3f;
    s.radialParams[1] = 0.9f;
    return s;
}

TerrainMaterial allIsBlackTerrain() { return nightTerrainMaterial(); }

DataFileWriter designAllIsBlackData() {
    std::array<Curve, AllIsBlackData::Count> curves;
    curves[AllIsBlackData::CameraSwitch] = cameraSwitch();
    curves[AllIsBlackData::Gamma] = gamma();
    curves[AllIsBlackData::LutFade] = lutFade();
    DataFileWriter file;
    file.writeSettings(allIsBlackComposite());
    for (const Curve& curve : curves) file.writeEnvelope(curve);
    writeTerrainMaterial(file, allIsBlackTerrain());
    return file;
}

bool bakeAllIsBlackData(const std::string& dataDir) {
    return designAllIsBlackData().save(dataDir + "/AllIsBlack.dat");
}

}  // namespace selvara::bake
