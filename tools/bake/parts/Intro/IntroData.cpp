#include "parts/Intro/IntroData.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "parts/Intro/IntroTiming.h"
#include "parts/PartComposite.h"
#include "parts/PartFiles.h"
#include "timing/TimingSheet.h"

namespace selvara::bake {

namespace {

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

// The morph position the schedule gives at a beat, eased between its keys.
double morphAt(double beat) {
    const auto& keys = intro::MorphKeys;
    if (beat <= keys.front().beat) return keys.front().path;
    for (size_t i = 1; i < keys.size(); ++i)
        if (beat <= keys[i].beat) {
            double t = (beat - keys[i - 1].beat) / (keys[i].beat - keys[i - 1].beat);
            return keys[i - 1].path + (keys[i].path - keys[i - 1].path) * t * t * (3.0 - 2.0 * t);
        }
    return keys.back().path;
}

// Light level for a morph position: roughly the path's length against the ring's.
float cloudLevel(double morph) {
    const float levels[6] = {1.0f, 2.2f, 2.6f, 3.0f, 0.7f, 1.0f};
    int i = std::clamp(int(std::floor(morph)), 0, 5);
    int j = std::min(i + 1, 5);
    float f = float(std::clamp(morph - i, 0.0, 1.0));
    return levels[i] + (levels[j] - levels[i]) * f;
}

// A faint shimmer, as through the haze of a night air; sharp from 6 to 22 units out, where the wall and
// the cloud are, softening before and beyond; blue-white bloom around every light.
CompositeSettings introComposite() {
    return partComposite({.grade = 0.85f, .shimmer = {0.0015f, 1.5f}, .focus = {14.0f, 8.0f, 20.0f}, .gain = 1.02f,
                          .grain = 0.07f, .glowColor = {0.5f, 0.5f, 0.55f, 1.2f}});
}

// The envelopes indexed by the layout's names.
std::array<Curve, IntroData::Count> introEnvelopes() {
    using namespace IntroData;
    std::array<Curve, Count> c;

    // The cloud eases from path to path between the schedule's keys.
    for (const intro::MorphKey& key : intro::MorphKeys) c[Morph].ease(key.beat, key.path);

    // Splat progress: the paint is already flying when the show opens, the first lands in the second
    // bar and the last on the fill before the drop; the flight moves on with every bar.
    c[Splat].key(0, -1.0f, CurveShape::Stepped);
    for (int bar = 1; bar <= 7; ++bar) c[Splat].ease(bar * 4.0, -1.0f + 6.2f * float(bar) / 7.0f);
    c[Splat].ease(intro::Drop, 5.4f);

    // The splats swell as they land and breathe on the phrases.
    c[SplatRadius].key(0, 3.0f, CurveShape::Hermite).ease(16, 5.5f).ease(20, 4.5f).ease(28, 6.0f).ease(intro::Drop, 6.5f);

    // The cloud flares up at the drop and pulses on the accents. Its light is shared by all 2047
    // particles, so a long shape spreads it thinner: the level follows the morph, brighter while the
    // cloud is spread along a long path than on the ring.
    c[ParticleIntensity].key(intro::Drop - 0.01, 0.0f, CurveShape::Stepped);
    for (double beat = intro::Drop; beat <= intro::End + 1e-9; beat += 0.5) {
        float level = cloudLevel(morphAt(beat));
        float flash = 0.0f;
        for (const timing::Accent& accent : timing::accents())
            if (accent.beat <= beat && accent.beat >= intro::Drop && accent.beat < intro::End)
                flash = std::max(flash, float(accent.strength * (accent.beat == intro::Drop ? 1.5 : 0.8) *
                                              std::exp(-(beat - accent.beat) / 1.5)));
        c[ParticleIntensity].key(beat, level * (1.0f + flash), CurveShape::Linear);
    }

    c[CameraSwitch] = cameraSwitchCurve(intro::Cuts);

    // Gamma flashes on the accents, the hardest at the drop; kept low enough that the paint's and the
    // cloud's highlights keep their texture.
    c[Gamma].key(0, 1.0f, CurveShape::Hermite);
    addFlashes(c[Gamma], 1, intro::End, 1.0f, 1.7f, 2.0);
    c[Gamma].ease(intro::End, 1.0f);

    // The traces grow over the whole part, a stretch per phrase; v counts path units along a road.
    c[Extrude].key(0, 0.0f, CurveShape::Hermite);
    for (int phrase = 1; phrase <= 8; ++phrase) c[Extrude].ease(phrase * 16.0, 5.0f * float(phrase));
    // The bright band runs along the traces once every bar.
    c[Gradient].key(0, 0.0f, CurveShape::Linear).key(intro::End, float(intro::End / 4.0), CurveShape::Linear);
    c[Gradient].postBehavior = CurveBehavior::Linear;
    return c;
}

}  // namespace

DataFileWriter designIntroData() { return partDataFile(IntroData::Layout, introComposite(), introEnvelopes()); }

bool bakeIntroData(const std::string& dataDir) { return savePartData(designIntroData(), dataDir, PartId::Intro); }

}  // namespace selvara::bake
