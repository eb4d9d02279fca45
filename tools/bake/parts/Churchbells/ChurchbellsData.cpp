#include "parts/Churchbells/ChurchbellsData.h"

#include "parts/Churchbells/ChurchbellsTiming.h"
#include "timing/TimingSheet.h"

namespace selvara::bake {

using namespace churchbells;

namespace {

// A jump to peak × strength on every strike of the tenor in the part (delayed by `delay` beats),
// easing back to 0 over `decay` beats.
Curve strikePulses(float peak, double delay, double decay) {
    Curve curve;
    curve.key(kStart, 0.0f);
    for (const timing::Accent& strike : timing::bellStrikes()) {
        if (strike.beat < kStart || strike.beat >= kEnd) continue;
        const double at = strike.beat + delay;
        curve.key(at - 0.01, 0.0f);
        curve.key(at, peak * strike.strength);
        curve.ease(at + decay, 0.0f);
    }
    return curve;
}

}  // namespace

CompositeSettings churchbellsComposite() {
    CompositeSettings s;
    s.lutFade = 0.9f;
    s.distortParams[0] = 0.001f;
    s.distortParams[1] = 1.5f;
    // Sharp from the screen back to the tower; the nearest pins and the far dark soften.
    s.dofParams[0] = 34.0f;
    s.dofParams[1] = 20.0f;
    s.dofParams[2] = 70.0f;
    s.gammaParams[0] = 1.0f;
    s.gammaParams[1] = 1.05f;
    s.noiseSpeed = 24.0f;
    s.noiseAmount = 0.06f;
    s.enabled[Effect::LightStreaks] = true;
    s.enabled[Effect::DepthOfField] = true;
    s.passes[Effect::Blur] = 2;
    s.passes[Effect::LightStreaks] = 2;
    // Only the copper's brightest highlights pass; warm arms, crossed diagonally.
    s.streakColor[0] = 0.6f, s.streakColor[1] = 0.55f, s.streakColor[2] = 0.5f, s.streakColor[3] = 2.5f;
    s.streakWeights1[0] = 0.25f, s.streakWeights1[1] = 0.22f, s.streakWeights1[2] = 0.18f, s.streakWeights1[3] = 0.12f;
    s.streakWeights2[0] = 0.25f, s.streakWeights2[1] = 0.22f, s.streakWeights2[2] = 0.18f, s.streakWeights2[3] = 0.12f;
    return s;
}

std::array<Curve, ChurchbellsData::Count> churchbellsCurves() {
    std::array<Curve, ChurchbellsData::Count> c;
    // The rings jump out after the strike one by one, from the lip up to the shoulder.
    c[ChurchbellsData::Ring0] = strikePulses(0.45f, 0.0, 1.5);
    c[ChurchbellsData::Ring1] = strikePulses(0.4f, 0.5, 1.5);
    c[ChurchbellsData::Ring2] = strikePulses(0.35f, 1.0, 1.5);
    c[ChurchbellsData::Spike] = strikePulses(0.6f, 0.0, 2.0);

    // Half way into the camera's number, so the integer part is exact.
    for (const Cut& cut : kCuts) c[ChurchbellsData::CameraSwitch].step(cut.beat, float(cut.camera) + 0.5f);

    // A flash on the strongest strikes (the phrase starts), the hardest where the spheres come in.
    Curve& gamma = c[ChurchbellsData::Gamma];
    gamma.key(kStart, 1.0f);
    for (const timing::Accent& strike : timing::bellStrikes()) {
        if (strike.beat < kStart || strike.beat >= kEnd || strike.strength < 1.0f) continue;
        const float peak = strike.beat == kSpheres ? 2.0f : 1.4f;
        gamma.key(strike.beat - 0.01, 1.0f);
        gamma.key(strike.beat, peak);
        gamma.ease(strike.beat + 1.5, 1.0f);
    }
    gamma.key(kEnd, 1.0f);
    return c;
}

DataFileWriter designChurchbellsData() {
    DataFileWriter file;
    file.writeSettings(churchbellsComposite());
    for (const Curve& curve : churchbellsCurves()) file.writeEnvelope(curve);
    return file;
}

bool bakeChurchbellsData(const std::string& dataDir) {
    return designChurchbellsData().save(dataDir + "/Churchbells.dat");
}

}  // namespace selvara::bake
