#include "parts/SpikeRoom/SpikeRoomData.h"

#include <algorithm>
#include <cmath>

#include "parts/SpikeRoom/SpikeRoomTiming.h"
#include "timing/TimingSheet.h"

namespace selvara::bake {

using namespace spikeroom;

namespace {

// The accents of the timing sheet that fall inside the part.
template <class Visit>
void forEachAccent(Visit visit) {
    for (const timing::Accent& accent : timing::accents())
        if (accent.beat >= kStart && accent.beat < kEnd) visit(accent);
}

// A jump to `rest + (peak - rest) * strength` on every accent, settling back over `length` beats.
void addFlashes(Curve& curve, float rest, float peak, double length) {
    forEachAccent([&](const timing::Accent& accent) {
        curve.key(accent.beat - 0.01, rest, CurveShape::Linear);
        curve.key(accent.beat, rest + (peak - rest) * accent.strength, CurveShape::Linear);
        curve.ease(accent.beat + length, rest);
    });
}

// 0 or 1 per phrase from the start of the part, stepping on the phrase boundaries.
template <size_t N>
Curve phraseSwitch(const std::array<bool, N>& inPins) {
    Curve curve;
    for (size_t i = 0; i < N; ++i) curve.step(kStart + kPhrase * double(i), inPins[i] ? 1.0f : 0.0f);
    return curve;
}

// Levels eased from one beat to the next: the "swell" of a value over the part.
Curve swell(std::initializer_list<std::pair<double, float>> keys) {
    Curve curve;
    for (const auto& [beat, value] : keys) curve.ease(beat, value);
    return curve;
}

}  // namespace

CompositeSettings spikeRoomComposite() {
    CompositeSettings s;
    s.lutFade = 0.9f;
    // A slight shimmer, as of heat over machinery.
    s.distortParams[0] = 0.001f;
    s.distortParams[1] = 1.2f;
    // Sharp from the nearest pins to 22 units; the far walls take the motion-blurred image.
    s.dofParams[0] = 12.0f;
    s.dofParams[1] = 10.0f;
    s.dofParams[2] = 30.0f;
    s.gammaParams[0] = 1.0f;
    s.gammaParams[1] = 1.1f;
    s.noiseSpeed = 24.0f;
    s.noiseAmount = 0.06f;
    s.enabled[Effect::Glow] = true;
    s.enabled[Effect::DepthOfField] = true;
    s.enabled[Effect::MotionBlur] = true;
    s.passes[Effect::Blur] = 2;
    s.passes[Effect::Glow] = 2;
    // The part sets the glow's colour every frame from the fade; this is its colour at fade 0.4.
    s.glowColor[0] = s.glowColor[1] = s.glowColor[2] = 0.6f;
    s.glowColor[3] = 1.0f / 0.6f;
    s.streakColor[0] = s.streakColor[1] = s.streakColor[2] = 0.6f;
    s.streakColor[3] = 1.0f / 0.6f;
    return s;
}

void clampPostFade(Curve& curve) {
    curve.preBehavior = curve.postBehavior = CurveBehavior::Constant;
    for (CurveKey& key : curve.keys) {
        key.value = std::clamp(key.value, 0.0f, kMaxPostFade);
        if (key.shape != CurveShape::Stepped) key.shape = CurveShape::Linear;
    }
}

SpikeRoomCurves spikeRoomCurves() {
    SpikeRoomCurves c;

    // Cuts: a stepped key on every cut, half way into the camera's number.
    for (const Cut& cut : kCuts) c[SpikeRoomData::CameraSwitch].step(cut.beat, float(cut.camera) + 0.5f);

    // The picture flashes on the section start, the phrases and the box block's hits.
    Curve& gamma = c[SpikeRoomData::Gamma];
    gamma.key(kStart - 1.0, 1.0f, CurveShape::Hermite);
    addFlashes(gamma, 1.0f, 1.7f, 2.0);
    gamma.ease(kEnd, 1.0f);

    // The swirl at the field's centre builds with the lead from 256, lets go while the boxes pump
    // (they must land where they stand), and winds up hardest on the last phrase.
    c[SpikeRoomData::Vortex0] = swell({{kStart, 0.0f}, {240, 0.3f}, {256, 0.6f}, {272, 0.9f}, {kBoxesStart - 2, 1.1f},
                                       {kBoxesStart, 0.1f}, {kBoxesEnd, 0.2f}, {336, 0.8f}, {352, 1.4f}, {kEnd, 0.4f}});
    c[SpikeRoomData::Vortex1] = swell({{kStart, 9.0f}, {272, 11.0f}, {kBoxesEnd, 10.0f}, {352, 13.0f}});
    c[SpikeRoomData::Vortex2] = swell({{kStart, 0.0f}, {256, 0.0f}, {kBoxesStart - 2, 0.03f}, {kBoxesStart, 0.0f},
                                       {kBoxesEnd, 0.0f}, {352, 0.04f}, {kEnd, 0.0f}});
    c[SpikeRoomData::Vortex3] = swell({{kStart, 0.0f}, {kBoxesStart - 2, 0.12f}, {kBoxesStart, 0.0f}, {kBoxesEnd, 0.0f},
                                       {352, 0.25f}, {kEnd, 0.0f}});

    // The relief grows with the section; on top of it every kick punches it up.
    c[SpikeRoomData::Extrude0] = swell({{kStart, 0.7f}, {256, 0.9f}, {kBoxesStart - 2, 1.0f}, {kBoxesStart, 1.1f},
                                        {kBoxesEnd, 1.1f}, {kBoxesEnd + 2, 0.9f}, {352, 1.3f}});
    Curve& kick = c[SpikeRoomData::Extrude1];
    kick.key(kStart - 1.0, 0.0f, CurveShape::Linear);
    for (double beat = kStart; beat < kEnd - 1e-9; beat += 1.0) {
        kick.key(beat - 0.02, 0.0f, CurveShape::Linear);
        kick.key(beat, 0.2f, CurveShape::Linear);
        kick.ease(beat + 0.5, 0.0f);
    }

    c[SpikeRoomData::VirusSwitch] = phraseSwitch(kVirusesInPins);
    c[SpikeRoomData::FigureSwitch] = phraseSwitch(kFigureInPins);

    // Pin width: slimmer spikes once the lead comes in, chunky blocks under the box block.
    c[SpikeRoomData::BoxScale] = swell({{kStart, 0.82f}, {255, 0.82f}, {257, 0.7f}, {kBoxesStart - 1, 0.7f},
                                        {kBoxesStart, 0.9f}, {kBoxesEnd, 0.9f}, {kBoxesEnd + 2, 0.74f}});

    // The glow opens further section by section and on every accent.
    Curve& fade = c[SpikeRoomData::PostFade];
    fade.key(kStart - 1.0, 0.3f, CurveShape::Linear);
    forEachAccent([&](const timing::Accent& accent) {
        const float rest = accent.beat < 256 ? 0.3f : accent.beat < kBoxesEnd ? 0.38f : 0.45f;
        fade.key(accent.beat - 0.01, rest, CurveShape::Linear);
        fade.key(accent.beat, rest + 0.3f * accent.strength, CurveShape::Linear);
        fade.key(accent.beat + 3.0, rest, CurveShape::Linear);
    });
    fade.key(kEnd, 0.45f, CurveShape::Linear);
    clampPostFade(fade);
    return c;
}

DataFileWriter designSpikeRoomData() {
    DataFileWriter file;
    file.writeSettings(spikeRoomComposite());
    for (const Curve& curve : spikeRoomCurves()) file.writeEnvelope(curve);
    return file;
}

bool bakeSpikeRoomData(const std::string& dataDir) { return designSpikeRoomData().save(dataDir + "/SpikeRoom.dat"); }

}  // namespace selvara::bake
