#include "parts/Churchbells/ChurchbellsData.h"

#include "parts/Churchbells/ChurchbellsTiming.h"
#include "parts/PartComposite.h"
#include "parts/PartFiles.h"
#include "scenes/Shots.h"
#include "timing/TimingSheet.h"

namespace selvara::bake {

using namespace churchbells;

namespace {

// A hit of peak × strength on every strike of the tenor in the part, `delay` beats after it, easing
// back to 0 over `decay` beats.
Curve strikePulses(float peak, double delay, double decay) {
    Curve curve;
    for (const timing::Accent& strike : timing::bellStrikes())
        if (strike.beat >= Start && strike.beat < End) addHit(curve, strike.beat + delay, 0.0f, peak * strike.strength, decay);
    return curve;
}

}  // namespace

CompositeSettings churchbellsComposite() {
    // Sharp from the screen back to the tower; the nearest pins and the far dark soften.
    CompositeSettings s = partComposite(
        {.grade = 0.9f, .shimmer = {0.001f, 1.5f}, .focus = {34.0f, 20.0f, 70.0f}, .gain = 1.05f, .grain = 0.06f});
    // Light streaks instead of glow: only the copper's brightest highlights pass, in warm diagonal arms.
    s.enabled[Effect::Glow] = false;
    s.enabled[Effect::LightStreaks] = true;
    s.passes[Effect::LightStreaks] = 2;
    s.streakColor[0] = 0.6f, s.streakColor[1] = 0.55f, s.streakColor[2] = 0.5f, s.streakColor[3] = 2.5f;
    for (float* weights : {s.streakWeights1, s.streakWeights2})
        weights[0] = 0.25f, weights[1] = 0.22f, weights[2] = 0.18f, weights[3] = 0.12f;
    return s;
}

std::array<Curve, ChurchbellsData::Count> churchbellsEnvelopes() {
    std::array<Curve, ChurchbellsData::Count> c;
    // The rings jump out after the strike one by one, from the lip up to the shoulder.
    c[ChurchbellsData::Ring0] = strikePulses(0.45f, 0.0, 1.5);
    c[ChurchbellsData::Ring1] = strikePulses(0.4f, 0.5, 1.5);
    c[ChurchbellsData::Ring2] = strikePulses(0.35f, 1.0, 1.5);
    c[ChurchbellsData::Spike] = strikePulses(0.6f, 0.0, 2.0);
    c[ChurchbellsData::CameraSwitch] = cameraSwitchCurve(Cuts);
    // A flash on the strongest strikes (the phrase starts), the hardest where the spheres come in.
    for (const timing::Accent& strike : timing::bellStrikes()) {
        if (strike.beat < Start || strike.beat >= End || strike.strength < 1.0f) continue;
        // A gamma lift greys the black background, so the flashes stay short and modest: the
        // spheres' entrance lifts most, for a beat.
        addHit(c[ChurchbellsData::Gamma], strike.beat, 1.0f, strike.beat == Spheres ? 1.45f : 1.3f, 1.0);
    }
    return c;
}

DataFileWriter designChurchbellsData() {
    return partDataFile(ChurchbellsData::Layout, churchbellsComposite(), churchbellsEnvelopes());
}

bool bakeChurchbellsData(const std::string& dataDir) {
    return savePartData(designChurchbellsData(), dataDir, PartId::Churchbells);
}

}  // namespace selvara::bake
