#include "parts/SpikeRoom/SpikeRoomData.h"

#include <algorithm>
#include <cmath>

#include "parts/PartComposite.h"
#include "parts/PartFiles.h"
#include "parts/SpikeRoom/SpikeRoomTiming.h"
#include "scenes/Shots.h"
#include "timing/TimingSheet.h"

namespace selvara::bake {

using namespace spikeroom;

namespace {

// The accents of the timing sheet that fall inside the part.
template <class Visit>
void forEachAccent(Visit visit) {
    for (const timing::Accent& accent : timing::accents())
        if (accent.beat >= Start && accent.beat < End) visit(accent);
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
    for (size_t i = 0; i < N; ++i) curve.step(Start + Phrase * double(i), inPins[i] ? 1.0f : 0.0f);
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
    // Sharp from the nearest pins to 22 units; the far walls take the motion-blurred image. The part
    // sets the glow's colour every frame from the fade; the file's is its colour at fade 0.4.
    CompositeSettings s = partComposite({.grade = 0.9f,
                                         .shimmer = {0.001f, 1.2f},
                                         .focus = {12.0f, 10.0f, 30.0f},
                                         .gain = 1.02f,
                                         .grain = 0.06f,
                                         .glowColor = {0.6f, 0.6f, 0.6f, 1.0f / 0.6f}});
    // Motion blur takes the depth-of-field slot's image.
    s.enabled[Effect::MotionBlur] = true;
    s.streakColor[0] = s.streakColor[1] = s.streakColor[2] = 0.6f;
    s.streakColor[3] = 1.0f / 0.6f;
    return s;
}

void clampPostFade(Curve& curve) {
    curve.preBehavior = curve.postBehavior = CurveBehavior::Constant;
    for (CurveKey& key : curve.keys) {
        key.value = std::clamp(key.value, 0.0f, MaxPostFade);
        if (key.shape != CurveShape::Stepped) key.shape = CurveShape::Linear;
    }
}

SpikeRoomCurves spikeRoomCurves() {
    SpikeRoomCurves c;

    c[SpikeRoomData::CameraSwitch] = cameraSwitchCurve(Cuts);

    // The picture flashes on the section start, the phrases and the box block's hits.
    Curve& gamma = c[SpikeRoomData::Gamma];
    gamma.key(Start - 1.0, 1.0f, CurveShape::Hermite);
    addFlashes(gamma, 1.0f, 1.4f, 2.0);
    gamma.ease(End, 1.0f);

    // The swirl at the field's centre builds with the lead from 256, lets go while the boxes pump
    // (they must land where they stand), and winds up hardest on the last phrase.
    c[SpikeRoomData::Vortex0] = swell({{Start, 0.0f}, {240, 0.3f}, {256, 0.6f}, {272, 0.9f}, {BoxesStart - 2, 1.1f},
                                       {BoxesStart, 0.1f}, {BoxesEnd, 0.2f}, {336, 0.8f}, {352, 1.4f}, {End, 0.4f}});
    c[SpikeRoomData::Vortex1] = swell({{Start, 9.0f}, {272, 11.0f}, {BoxesEnd, 10.0f}, {352, 13.0f}});
    c[SpikeRoomData::Vortex2] = swell({{Start, 0.0f}, {256, 0.0f}, {BoxesStart - 2, 0.03f}, {BoxesStart, 0.0f},
                                       {BoxesEnd, 0.0f}, {352, 0.04f}, {End, 0.0f}});
    c[SpikeRoomData::Vortex3] = swell({{Start, 0.0f}, {BoxesStart - 2, 0.12f}, {BoxesStart, 0.0f}, {BoxesEnd, 0.0f},
                                       {352, 0.25f}, {End, 0.0f}});

    // The relief grows with the section; on top of it every kick punches it up.
    c[SpikeRoomData::Extrude0] = swell({{Start, 0.7f}, {256, 0.9f}, {BoxesStart - 2, 1.0f}, {BoxesStart, 1.1f},
                                        {BoxesEnd, 1.1f}, {BoxesEnd + 2, 0.9f}, {352, 1.3f}});
    Curve& kick = c[SpikeRoomData::Extrude1];
    kick.key(Start - 1.0, 0.0f, CurveShape::Linear);
    for (double beat = Start; beat < End - 1e-9; beat += 1.0) {
        kick.key(beat - 0.02, 0.0f, CurveShape::Linear);
        kick.key(beat, 0.2f, CurveShape::Linear);
        kick.ease(beat + 0.5, 0.0f);
    }

    c[SpikeRoomData::VirusSwitch] = phraseSwitch(VirusesInPins);
    c[SpikeRoomData::FigureSwitch] = phraseSwitch(FigureInPins);

    // Pin width: slimmer spikes once the lead comes in, chunky blocks under the box block.
    c[SpikeRoomData::BoxScale] = swell({{Start, 0.82f}, {255, 0.82f}, {257, 0.7f}, {BoxesStart - 1, 0.7f},
                                        {BoxesStart, 0.9f}, {BoxesEnd, 0.9f}, {BoxesEnd + 2, 0.74f}});

    // The glow opens further section by section and on every accent.
    Curve& fade = c[SpikeRoomData::PostFade];
    fade.key(Start - 1.0, 0.3f, CurveShape::Linear);
    forEachAccent([&](const timing::Accent& accent) {
        const float rest = accent.beat < 256 ? 0.3f : accent.beat < BoxesEnd ? 0.38f : 0.45f;
        fade.key(accent.beat - 0.01, rest, CurveShape::Linear);
        fade.key(accent.beat, rest + 0.3f * accent.strength, CurveShape::Linear);
        fade.key(accent.beat + 3.0, rest, CurveShape::Linear);
    });
    fade.key(End, 0.45f, CurveShape::Linear);
    clampPostFade(fade);
    return c;
}

DataFileWriter designSpikeRoomData() {
    return partDataFile(SpikeRoomData::Layout, spikeRoomComposite(), spikeRoomCurves());
}

bool bakeSpikeRoomData(const std::string& dataDir) {
    return savePartData(designSpikeRoomData(), dataDir, PartId::SpikeRoom);
}

}  // namespace selvara::bake
