#include "parts/LightShow/LightShowTiming.h"

#include <algorithm>
#include <cmath>

#include "timing/TimingSheet.h"

namespace selvara::bake::lightshow {

namespace {

// Slow motion: the picture all but stops on the crash, holds, and picks up again over a bar.
constexpr double SlowSpeed = 0.3;
constexpr double SlowInto = 0.25;
constexpr double SlowHold = 1.5;
constexpr double SlowRecover = 3.0;
// The rush: twice the music's pace through the fill, reached within half a beat.
constexpr double RushSpeed = 2.0;
constexpr double RushInto = 0.5;
constexpr double ClockKeyStep = 0.25;

std::vector<SpeedKey> buildSpeedKeys() {
    std::vector<SpeedKey> keys{{Start, 1.0}};
    for (const timing::Accent& accent : timing::accents()) {
        // Phrase starts inside the section; the section's own start is the impact, at full speed.
        if (accent.beat <= Start || accent.beat >= End) continue;
        keys.push_back({accent.beat - SlowInto, 1.0});
        keys.push_back({accent.beat, SlowSpeed});
        keys.push_back({accent.beat + SlowHold, SlowSpeed});
        keys.push_back({accent.beat + SlowRecover, 1.0});
    }
    for (const timing::Span& fill : timing::fills()) {
        if (fill.start < Start || fill.start >= End) continue;
        keys.push_back({fill.start, 1.0});
        keys.push_back({fill.start + RushInto, RushSpeed});
    }
    std::sort(keys.begin(), keys.end(), [](const SpeedKey& a, const SpeedKey& b) { return a.beat < b.beat; });
    return keys;
}

std::vector<Cut> buildCuts() {
    // Every half phrase (two bars, one chord of the section's progression) and the fill.
    std::vector<Cut> list;
    for (double beat = Start; beat < End; beat += timing::kBeatsPerPhrase / 2)
        list.push_back({beat, int(list.size())});
    for (const timing::Span& fill : timing::fills())
        if (fill.start > Start && fill.start < End) list.push_back({fill.start, int(list.size())});
    std::sort(list.begin(), list.end(), [](const Cut& a, const Cut& b) { return a.beat < b.beat; });
    for (size_t i = 0; i < list.size(); ++i) list[i].camera = int(i);
    return list;
}

}  // namespace

const std::vector<SpeedKey>& speedKeys() {
    static const std::vector<SpeedKey> keys = buildSpeedKeys();
    return keys;
}

double speedAt(double beat) {
    const std::vector<SpeedKey>& keys = speedKeys();
    if (beat <= keys.front().beat) return keys.front().speed;
    for (size_t i = 1; i < keys.size(); ++i)
        if (beat <= keys[i].beat) {
            const SpeedKey& a = keys[i - 1];
            const SpeedKey& b = keys[i];
            return a.speed + (b.speed - a.speed) * (beat - a.beat) / (b.beat - a.beat);
        }
    return keys.back().speed;
}

double sceneTimeAt(double beat) {
    // The integral of a piecewise linear speed: trapezoids between the keys.
    const std::vector<SpeedKey>& keys = speedKeys();
    if (beat <= Start) return beat;
    double time = Start;
    double from = Start;
    for (size_t i = 1; i < keys.size() && from < beat; ++i) {
        const double to = std::min(keys[i].beat, beat);
        if (to > from) time += (to - from) * 0.5 * (speedAt(from) + speedAt(to));
        from = std::max(from, to);
    }
    if (beat > from) time += (beat - from) * keys.back().speed;
    return time;
}

double beatAtSceneTime(double sceneTime) {
    double low = Start, high = End + 16.0;
    for (int i = 0; i < 60; ++i) {
        const double middle = 0.5 * (low + high);
        (sceneTimeAt(middle) < sceneTime ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

std::vector<double> clockKeyBeats() {
    std::vector<double> beats;
    const std::vector<SpeedKey>& keys = speedKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        beats.push_back(keys[i].beat);
        if (i + 1 == keys.size() || keys[i + 1].speed == keys[i].speed) continue;
        for (double beat = keys[i].beat + ClockKeyStep; beat < keys[i + 1].beat - 1e-9; beat += ClockKeyStep)
            beats.push_back(beat);
    }
    beats.push_back(End);
    std::sort(beats.begin(), beats.end());
    beats.erase(std::unique(beats.begin(), beats.end()), beats.end());
    return beats;
}

double offsetAt(double beat) { return (sceneTimeAt(beat) - Start) / speedAt(beat) - (beat - Start); }

const std::vector<Cut>& cuts() {
    static const std::vector<Cut> list = buildCuts();
    return list;
}

double shotEnd(size_t shot) { return shot + 1 < cuts().size() ? cuts()[shot + 1].beat : End; }

Moments moments() {
    auto at = [](double beat) { return sceneTimeAt(beat) - Start; };
    std::vector<double> phrases;
    for (const timing::Accent& accent : timing::accents())
        if (accent.beat > Start && accent.beat < End) phrases.push_back(accent.beat);
    double rush = End;
    for (const timing::Span& fill : timing::fills())
        if (fill.start > Start && fill.start < End) rush = fill.start;
    // The section has three phrase starts after its first: the converging crash, the theme's return
    // an octave up and the last crash.
    while (phrases.size() < 3) phrases.push_back(rush);
    return Moments{at(Start + timing::kBeatsPerPhrase / 2), at(phrases[0]), at(phrases[1]), at(phrases[2]), at(rush),
                   at(End)};
}

}  // namespace selvara::bake::lightshow
