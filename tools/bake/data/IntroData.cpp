#include "data/IntroData.h"

#include "scenes/IntroTiming.h"
#include "timing/TimingSheet.h"

namespace selvara::bake {

namespace {

constexpr double kDrop = 32.0;

// A sharp rise on the beat and a decay over `length` beats, on every accent inside [from, to).
void addFlashes(Curve& curve, double from, double to, float rest, float peak, double length) {
    for (const timing::Accent& accent : timing::accents()) {
        if (accent.beat < from || accent.beat >= to) continue;
        float top = rest + (peak - rest) * accent.strength;
        curve.key(accent.beat - 0.01, rest, CurveShape::Linear);
        curve.key(accent.beat, top, CurveShape::Linear);
        curve.ease(accent.beat + length, rest);
    }
}

}  // namespace

CompositeSettings introComposite() {
    CompositeSettings s;
    s.lutFade = 0.85f;
    // A faint shimmer, as through the haze of a night air.
    s.distortParams[0] = 0.0015f;
    s.distortParams[1] = 1.5f;
    s.distortParams[2] = 0.0f;
    // Sharp around the cloud (about 20 units out), softening towards the foreground and the far wall.
    s.dofParams[0] = 20.0f;
    s.dofParams[1] = 6.0f;
    s.dofParams[2] = 22.0f;
    s.gammaParams[0] = 1.0f;
    s.gammaParams[1] = 1.1f;
    s.noiseSpeed = 24.0f;
    s.noiseAmount = 0.07f;
    s.enabled[Effect::Glow] = true;
    s.enabled[Effect::DepthOfField] = true;
    s.passes[Effect::Blur] = 2;
    s.passes[Effect::Glow] = 2;
    // Blue-white bloom around every light.
    s.glowColor[0] = 0.55f, s.glowColor[1] = 0.65f, s.glowColor[2] = 0.8f, s.glowColor[3] = 0.9f;
    return s;
}

IntroCurves introCurves() {
    IntroCurves c;

    // The cloud eases from path to path between the schedule's keys.
    for (const intro::MorphKey& key : intro::kMorph) c.morph.ease(key.beat, key.path);

    // Splat progress: the first particles leave at once, the last lands on the fill before the drop;
    // the flight moves on with every bar.
    c.splat.key(0, -4.0f, CurveShape::Stepped);
    for (int bar = 1; bar <= 7; ++bar) c.splat.ease(bar * 4.0, -4.0f + 9.2f * float(bar) / 7.0f);
    c.splat.ease(kDrop, 5.4f);

    // The splats swell as they land and breathe on the phrases.
    c.splatRadius.key(0, 3.0f, CurveShape::Hermite).ease(16, 5.5f).ease(20, 4.5f).ease(28, 6.0f).ease(kDrop, 6.5f);

    // The cloud flares up at the drop and pulses on the accents.
    c.cloudIntensity.key(kDrop - 0.01, 0.0f, CurveShape::Linear).key(kDrop, 2.2f, CurveShape::Linear).ease(kDrop + 4, 1.0f);
    addFlashes(c.cloudIntensity, kDrop + 8, intro::kEnd, 1.0f, 1.8f, 3.0);
    c.cloudIntensity.ease(intro::kEnd, 1.0f);

    // Cuts: a stepped key on every cut, half way into the camera's number so the integer part is exact.
    for (const intro::Cut& cut : intro::kCuts) c.cameraSwitch.step(cut.beat, float(cut.camera) + 0.5f);

    // Gamma flashes on the accents, the hardest at the drop.
    c.gamma.key(0, 1.0f, CurveShape::Hermite);
    addFlashes(c.gamma, 1, intro::kEnd, 1.0f, 2.2f, 2.0);
    c.gamma.ease(intro::kEnd, 1.0f);

    // The traces grow over the whole part, a stretch per phrase; v counts path units along a road.
    c.extrude.key(0, 0.0f, CurveShape::Hermite);
    for (int phrase = 1; phrase <= 8; ++phrase) c.extrude.ease(phrase * 16.0, 5.0f * float(phrase));
    // The bright band runs along the traces once every bar.
    c.gradient.key(0, 0.0f, CurveShape::Linear).key(intro::kEnd, float(intro::kEnd / 4.0), CurveShape::Linear);
    c.gradient.postBehavior = CurveBehavior::Linear;
    return c;
}

DataFileWriter designIntroData() {
    DataFileWriter file;
    file.writeSettings(introComposite());
    IntroCurves c = introCurves();
    for (const Curve* curve : {&c.morph, &c.splat, &c.splatRadius, &c.cloudIntensity, &c.cameraSwitch, &c.gamma,
                               &c.extrude, &c.gradient})
        file.writeEnvelope(*curve);
    return file;
}

bool bakeIntroData(const std::string& dataDir) { return designIntroData().save(dataDir + "/Intro.dat"); }

}  // namespace selvara::bake
