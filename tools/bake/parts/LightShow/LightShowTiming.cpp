/*
 * Turns the timing sheet's accents and fills into the section's scene clock, its camera cuts and
 * the times of its choreography. The speed keys describe a speed that changes in straight ramps;
 * clockSteps() flattens it into constant steps, and sceneTimeAt(), speedAt() and offsetAt() read
 * only those steps, so the clock envelopes and the baked paths agree. Each list is built on first
 * use and then shared, so a builder must not call its own accessor.
 */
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
// Counted from the accent, as SlowHold is, so the climb back takes 3.0 - 1.5 = 1.5 beats. It must
// stay above SlowHold to keep the keys in order.
constexpr double SlowRecover = 3.0;
// The rush: twice the music's pace through the fill, reached within half a beat.
constexpr double RushSpeed = 2.0;
constexpr double RushInto = 0.5;
constexpr double ClockStep = 0.125;

std::vector<SpeedKey> buildSpeedKeys() {
    std::vector<SpeedKey> keys{{Start, 1.0}};
    for (const timing::Accent& accent : timing::accents()) {
        // Phrase starts inside the section; the section's own start is the impact, at full speed.
        if (accent.beat <= Start || accent.beat >= End) continue;
        // Pins full speed until just before the accent; without it the slowdown would stretch back
        // to the preceding key.
        keys.push_back({accent.beat - SlowInto, 1.0});
        keys.push_back({accent.beat, SlowSpeed});
        keys.push_back({accent.beat + SlowHold, SlowSpeed});
        keys.push_back({accent.beat + SlowRecover, 1.0});
    }
    for (const timing::Span& fill : timing::fills()) {
        if (fill.start < Start || fill.start >= End) continue;
        keys.push_back({fill.start, 1.0});
        // When no key follows, designedSpeed() holds this speed to the end of the section.
        keys.push_back({fill.start + RushInto, RushSpeed});
    }
    std::sort(keys.begin(), keys.end(), [](const SpeedKey& a, const SpeedKey& b) { return a.beat < b.beat; });
    return keys;
}

double designedSpeed(double beat) {
    const std::vector<SpeedKey>& keys = speedKeys();
    if (beat <= keys.front().beat) return keys.front().speed;
    for (size_t i = 1; i < keys.size(); ++i)
        if (beat <= keys[i].beat) {
            const SpeedKey& a = keys[i - 1];
            const SpeedKey& b = keys[i];
            // Key i - 1 lies strictly before the beat, so the divisor is above zero even where
            // keys share a beat.
            return a.speed + (b.speed - a.speed) * (beat - a.beat) / (b.beat - a.beat);
        }
    return keys.back().speed;
}

std::vector<SpeedKey> buildClockSteps() {
    const std::vector<SpeedKey>& keys = speedKeys();
    std::vector<SpeedKey> steps;
    for (size_t i = 0; i < keys.size(); ++i) {
        const double from = keys[i].beat;
        const double to = i + 1 < keys.size() ? keys[i + 1].beat : End;
        if (to <= from) continue;
        // A flat stretch, or the one after the last key, takes a single step. A ramp is cut into
        // equal pieces no longer than ClockStep; the 1e-9 keeps rounding noise from adding a piece
        // to an exact multiple.
        const int count = keys[i].speed == keys[std::min(i + 1, keys.size() - 1)].speed
                              ? 1
                              : int(std::ceil((to - from) / ClockStep - 1e-9));
        for (int k = 0; k < count; ++k) {
            const double a = from + (to - from) * k / count, b = from + (to - from) * (k + 1) / count;
            // The speed at the middle of a piece keeps the ramp's total scene time. From 1.0 to
            // 0.3 over 0.25 beats gives steps of 0.825 and 0.475, and 0.125 * 1.3 = 0.1625, the
            // same as 0.25 * 0.65.
            steps.push_back({a, designedSpeed(0.5 * (a + b))});
        }
    }
    return steps;
}

std::vector<Cut> buildCuts() {
    // Every half phrase (two bars, one chord of the section's progression) and the fill.
    std::vector<Cut> list;
    for (double beat = Start; beat < End; beat += timing::BeatsPerPhrase / 2)
        list.push_back({beat, int(list.size())});
    for (const timing::Span& fill : timing::fills())
        if (fill.start > Start && fill.start < End) list.push_back({fill.start, int(list.size())});
    std::sort(list.begin(), list.end(), [](const Cut& a, const Cut& b) { return a.beat < b.beat; });
    // Camera numbers must equal positions in the sorted list, because shotView() and shotEnd()
    // index the cuts by them.
    for (size_t i = 0; i < list.size(); ++i) list[i].camera = int(i);
    return list;
}

}  // namespace

const std::vector<SpeedKey>& speedKeys() {
    static const std::vector<SpeedKey> keys = buildSpeedKeys();
    return keys;
}

const std::vector<SpeedKey>& clockSteps() {
    static const std::vector<SpeedKey> steps = buildClockSteps();
    return steps;
}

double speedAt(double beat) {
    const std::vector<SpeedKey>& steps = clockSteps();
    double speed = steps.front().speed;
    // A beat on a boundary takes the speed of the step starting there, as offsetAt() needs.
    for (const SpeedKey& step : steps)
        if (step.beat <= beat) speed = step.speed;
    return speed;
}

double sceneTimeAt(double beat) {
    const std::vector<SpeedKey>& steps = clockSteps();
    if (beat <= Start) return beat;
    double time = Start;
    // Sums length times speed over the steps begun before the beat, the last one cut off at it.
    for (size_t i = 0; i < steps.size() && steps[i].beat < beat; ++i) {
        const double to = i + 1 < steps.size() ? std::min(steps[i + 1].beat, beat) : beat;
        time += (to - steps[i].beat) * steps[i].speed;
    }
    return time;
}

// Solves (beat - Start + offset) * speed = scene time since Start. With 10 scene beats elapsed
// after 12 beats at speed 0.5, the offset is 10 / 0.5 - 12 = 8. It stays constant within a step.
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
    // Without a fill inside the section the rush falls on its end; with several, the last one
    // listed counts.
    double rush = End;
    for (const timing::Span& fill : timing::fills())
        if (fill.start > Start && fill.start < End) rush = fill.start;
    // The section has three phrase starts after its first: the converging crash, the theme's return
    // an octave up and the last crash.
    while (phrases.size() < 3) phrases.push_back(rush);
    return Moments{at(Start + timing::BeatsPerPhrase / 2), at(phrases[0]), at(phrases[1]), at(phrases[2]), at(rush),
                   at(End)};
}

}  // namespace selvara::bake::lightshow
