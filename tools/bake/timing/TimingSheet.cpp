/*
 * Answers which event, section or box step a beat belongs to, and lists the beats that carry
 * accents, fills, breaks, bell strikes and word notes. The lookups scan the header's constant
 * tables on each call. Accents and bell strikes are computed once, on first use, into
 * function-local statics, so their spans stay valid until the program ends.
 */
#include "timing/TimingSheet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"

namespace selvara::timing {

namespace {

// Moments that are not section starts but hit as hard as one.
constexpr double NamedHits[] = {32, 192, 288, 320, 372.5, 401, 530};

std::vector<Accent> buildAccents() {
    std::vector<Accent> list;
    for (const Section& section : Sections) {
        list.push_back({section.beats.start, 1.0f});
        // Phrase starts, but not one squeezed into the last bar of an uneven section.
        for (double beat = section.beats.start + BeatsPerPhrase; beat <= section.beats.end - BeatsPerBar;
             beat += BeatsPerPhrase)
            list.push_back({beat, 0.5f});
    }
    for (double beat : NamedHits) list.push_back({beat, 1.0f});
    // Equal beats put the stronger entry first, because std::unique below keeps the first of each
    // run and only sees neighbours.
    std::sort(list.begin(), list.end(), [](const Accent& a, const Accent& b) {
        return a.beat < b.beat || (a.beat == b.beat && a.strength > b.strength);
    });
    // A named hit on a phrase start keeps only its stronger entry.
    list.erase(std::unique(list.begin(), list.end(),
                           [](const Accent& a, const Accent& b) { return a.beat == b.beat; }),
               list.end());
    return list;
}

std::vector<Accent> buildBellStrikes() {
    std::vector<Accent> list;
    const Span bells = event("bells").beats;
    for (double beat = bells.start; beat < bells.end; beat += BeatsPerBar) {
        // Whole beats are exact in a double, so comparing with zero works: 128, 144 and so on ring
        // at 1.0, the bars between at 0.7.
        bool phrase = std::fmod(beat - bells.start, BeatsPerPhrase) == 0.0;
        list.push_back({beat, phrase ? 1.0f : 0.7f});
    }
    // The finale tolls slowly until the last chord.
    for (double beat = 562; beat < event("resolve").beats.start; beat += 8) list.push_back({beat, 0.6f});
    // The slow tolls fall on 562, 570, 578 and 586; the strict comparison leaves 594 to this
    // strike, so it is listed once.
    list.push_back({event("resolve").beats.start, 1.0f});
    return list;
}

}  // namespace

const Event& event(std::string_view name) {
    for (const Event& entry : Events)
        if (entry.name == name) return entry;
    GF_ASSERT(!"unknown timing event");
    return Events[0];
}

int sectionIndexAt(double beat) {
    for (int i = 0; i < static_cast<int>(Sections.size()); ++i)
        if (Sections[i].beats.contains(beat)) return i;
    return -1;
}

int boxPatternValueAt(double beat) {
    if (!BoxPatternSpan.contains(beat)) return -1;
    double inPhrase = std::fmod(beat - BoxPatternSpan.start, BoxPatternPeriod);
    // At beat 301.75 the offset is 13.75 mod 8 = 5.75, which is step 11 and box 6. The clamp keeps
    // the index inside the table.
    int step = std::min(static_cast<int>(inPhrase / BoxPatternStep), static_cast<int>(BoxPattern.size()) - 1);
    return BoxPattern[step];
}

std::vector<double> wordNoteBeats() {
    std::vector<double> beats;
    for (const MotifRun& run : WordRuns)
        for (double phrase = run.beats.start; phrase < run.beats.end - 1e-9; phrase += WordMotifPhrase)
            for (const MotifNote& note : WordMotif) {
                // Leaving at the first late note relies on WordMotif being sorted by start. The
                // run 358 to 366 yields 358, 359.5 and 360, then stops at 366.
                double beat = phrase + 0.5 * note.start;
                if (beat >= run.beats.end - 1e-9) break;
                beats.push_back(beat);
            }
    return beats;
}

std::span<const Accent> accents() {
    static const std::vector<Accent> list = buildAccents();
    return list;
}

std::span<const Span> fills() {
    static constexpr Span list[] = {{28, 32},   {124, 128}, {188, 192}, {220, 224}, {284, 288},
                                    {316, 320}, {350, 354}, {430, 434}, {494, 498}, {526, 530},
                                    {558, 562}};
    return list;
}

std::span<const Span> breaks() {
    static constexpr Span list[] = {{0, 32}, {128, 136}, {366, 372.5}, {394, 401}, {562, 614}};
    return list;
}

std::span<const Accent> bellStrikes() {
    static const std::vector<Accent> list = buildBellStrikes();
    return list;
}

}  // namespace selvara::timing
