#pragma once
// The show's one table of time. The soundtrack is rendered from it and every envelope the content
// tool writes into a scene or data file is computed from it, so a flash, a shake or a cut lands on
// the same beat the music plays. Everything is in beats (140 per minute); a beat converts to
// seconds only at the edges (audio samples, file key times). The tables are constant data: include
// the header and read them from any thread.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "demo/PartTable.h"

namespace selvara::timing {

inline constexpr double BeatsPerMinute = ShowTempo;
inline constexpr double SecondsPerBeat = 60.0 / BeatsPerMinute;
inline constexpr int BeatsPerBar = 4;
// Bars are grouped in phrases of four; sections change only on phrase or bar boundaries.
inline constexpr int BeatsPerPhrase = 16;
inline constexpr double EndBeat = ShowLastBeat;

// A half-open beat range [start, end).
struct Span {
    double start = 0.0;
    double end = 0.0;
    constexpr bool contains(double beat) const { return beat >= start && beat < end; }
    constexpr double length() const { return end - start; }
};

// One of the seven parts of the show, with the beat range the timeline gives it.
struct Section {
    std::string_view name;
    Span beats;
};

// The part table's names and beat ranges, in timeline order.
inline constexpr std::array<Section, PartCount> Sections = [] {
    std::array<Section, PartCount> sections{};
    for (size_t i = 0; i < sections.size(); ++i)
        sections[i] = {PartTable[i].name, {PartTable[i].startBeat, PartTable[i].endBeat}};
    return sections;
}();

// A named moment or stretch that both the picture and the music mark. A moment has start == end.
struct Event {
    std::string_view name;
    Span beats;
};

inline constexpr std::array<Event, 12> Events = {{
    {"tension", {0, 32}},        // sparse intro while the splats fly
    {"drop", {32, 32}},          // the beat drops in with the particle cloud
    {"bells", {128, 224}},       // struck bells join; pins until the spheres
    {"spheres", {192, 192}},     // spheres replace the pins; the bells double up
    {"hard", {224, 224}},        // the harder room
    {"boxPattern", {288, 320}},  // the box block pumps to the 16-step pattern, and so does the music
    {"darkness", {354, 354}},    // darker, sparser; words along the virus path
    {"riser", {366, 372.5}},     // first radial-blur window: a riser that lands at its end
    {"break", {394, 401}},       // second radial-blur window: the beat breaks and returns at its end
    {"fullest", {434, 498}},     // every voice at once
    {"pinScreen", {530, 530}},   // pin screen and spikes start
    {"resolve", {594, 614}},     // the last chord resolves and fades; silence at the end
}};

// The event of that name; a name not in the table is a programming error (asserts).
const Event& event(std::string_view name);

// Index into Sections of the section owning the beat, or -1 outside [0, EndBeat).
int sectionIndexAt(double beat);

constexpr double secondsAt(double beat) { return beat * SecondsPerBeat; }
constexpr double beatAt(double seconds) { return seconds / SecondsPerBeat; }

// The box block's step pattern: entry i holds the box (0…6) raised on half-beat step i of the
// 8-beat phrase that repeats through BoxPatternSpan.
inline constexpr std::array<int, 16> BoxPattern = {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 6, 5, 4, 3, 4};
inline constexpr double BoxPatternStep = 0.5;
inline constexpr double BoxPatternPeriod = 8.0;
inline constexpr Span BoxPatternSpan = {288, 320};
// The box raised at the beat (the pattern entry of the step it falls in), or -1 outside the span.
int boxPatternValueAt(double beat);

// The lead's word figure of the dark section: two calls of short, short, long, sung over a 16-beat
// phrase. Offsets and lengths are in half beats from the phrase start; pitches are MIDI notes.
struct MotifNote {
    int start;
    int length;
    int pitch;
};
inline constexpr std::array<MotifNote, 6> WordMotif = {{
    {0, 2, 74}, {3, 1, 72}, {4, 6, 69}, {16, 2, 70}, {19, 1, 69}, {20, 8, 67},
}};
inline constexpr double WordMotifPhrase = 16.0;
// Where the lead sings it: phrase after phrase from the span's start, every note that starts before
// the span's end, transposed by the given semitones. The first run stops where the riser begins, the
// second where the beat breaks.
struct MotifRun {
    Span beats;
    int transpose;
};
inline constexpr std::array<MotifRun, 2> WordRuns = {{{{358, 366}, 0}, {{378, 394}, 5}}};
// The beats of every word note the lead sings, in order.
std::vector<double> wordNoteBeats();

// A beat to mark with a visual or musical hit, strength in (0, 1]: 1 for section starts and named
// moments, less for phrase starts. Sorted by beat.
struct Accent {
    double beat;
    float strength;
};
std::span<const Accent> accents();

// Drum fills: the last bar (or beat) before a section or phrase change. Sorted, non-overlapping.
std::span<const Span> fills();

// Breaks: stretches where the beat stops (or thins to a riser) and the picture may hold still.
std::span<const Span> breaks();

// Strikes of the big tenor bell: on every bar of the bell section and, slower, in the finale.
// The bell part's shake envelopes follow these.
std::span<const Accent> bellStrikes();

}  // namespace selvara::timing
